// class_b/dhcp/leasecast/CPublisherTLS.h
#pragma once
#include "class_a/standard/CDirEnt.h"
#include "class_a/standard/CStringMap.h"
#include "class_b/dhcp/leasecast/CLeasecastClient.h"
#include "class_b/dhcp/leasecast/CPublisherProcessor.h"
#include "class_b/dhcp/leasecast/CSyncConstants.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace qel {

class CMasterController;

/// A publisher thread's state: the peer's client, the peer folder, the folder being sent, the
/// processor, the retry interval and the closed logs still to send, in order.
class CPublisherTLS {
public:
    CPublisherTLS(CMasterController* controller, const std::string& target,
                  const std::string& folder, const std::string& user, const std::string& password,
                  bool enabled);
    ~CPublisherTLS();

    /// Reads "sync.interval"; throws on a bad value.
    void open();
    /// Connects, the port query waiting at most the seconds given for the peer's answer.
    void connect(int32_t querySeconds = CLeasecastClient::kTimeout);
    void disconnect();
    qel::CStringMap send(const std::string& command);
    /// Sends "end_transaction": the wait for its reply, the commit of the records in flight,
    /// grows by a second for every kRecordsPerSecond of them.
    qel::CStringMap sendEnd(size_t records);
    static constexpr size_t kRecordsPerSecond = 1000;
    /// Pipelined sending (see CLeasecastClient::postCommand and takeResponse).
    void post(const std::string& command) { _client->postCommand(command); }
    qel::CStringMap take() { return _client->takeResponse(); }
    size_t unanswered() const { return _client->unanswered(); }
    bool isEnabled() const { return _client->isEnabled(); }
    std::string serverName() const { return _client->target(); }
    /// The peer's server index its console named at the last connect; -1 when none.
    int32_t peerIndex() const { return _client->serverIndex(); }
    int32_t interval() const { return _interval; }
    void close() {}
    /// From any thread: ends the client's wait on the peer at once (see CRConsoleClient).
    void cancel() { _client->cancel(); }
    bool isCancelled() const { return _client->isCancelled(); }

    CMasterController* controller() const { return _controller; }
    CPublisherProcessor& processor() { return _processor; }
    const std::string& peerFolder() const { return _peerFolder; }
    std::string& currentFolder() { return _currentFolder; }
    std::list<qel::CDirEnt>& pending() { return _pending; }

private:
    CMasterController* _controller;
    std::unique_ptr<CLeasecastClient> _client;
    std::string _peerFolder;
    std::string _currentFolder;
    CPublisherProcessor _processor;
    int32_t _interval = CSyncConstants::defaultInterval;
    std::list<qel::CDirEnt> _pending;
};

} // namespace qel
