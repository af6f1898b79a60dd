// class_b/dhcp/leasecast/CReceiverTLS.h
#pragma once
#include "class_a/extended/CAppEvent.h"
#include "class_a/extended/CISystemBusFactory.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CProtocolFamily.h"
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/leasecast/CSyncConstants.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qel {

class CMasterController;

class CIDHCPContext;
class CIReplicatePeerSource;
class CIReplicatedObjectFinder;
class CPrstDHCPInitializer;
class CPrstDHCPContextView;
class CReceiverSubscriber;
class CResyncTask;
class CWriterTask;

class CICommandQueueTask;
class CIReplicationNotifier;
class CPrstDBSession;

/// A receiver thread's state: its own DHCP context, the subscription to the system bus, and
/// the ways to the writer, the replication peers and the replicated objects. Used on the
/// receiver's thread only.
class CReceiverTLS {
public:
    CReceiverTLS(qel::CICommandQueueTask* task, CIDHCPContext* context, CWriterTask* writer,
                 std::shared_ptr<CIReplicatePeerSource> peers,
                 std::shared_ptr<CIReplicatedObjectFinder> finder, CResyncTask* resync = nullptr);
    virtual ~CReceiverTLS();

    /// Without a finder given, opens the thread's persistence session and finds the objects
    /// there; then subscribes to the replicated classes and adds the configured peers. A
    /// failure to read the peers is reported and open completes.
    void open(qel::CIReplicationNotifier* notifier);
    void close();

    /// The classes asked of the bus, in order.
    static std::vector<std::string> eventClasses(bool withBindings);

    void onEvent(qel::CGeneralPtr<qel::CAppEvent> event);
    void replicatePeer(qel::CGeneralPtr<qel::CAppEvent> event, bool forward);
    void addPeers(int32_t peerId);
    void refreshPeers(int32_t peerId);
    void removePeer(int32_t peerId);
    void refreshPeerIndex(qel::CGeneralPtr<qel::CAppEvent> event);
    void recordEvent(int32_t serverIndex, const std::string& className, const std::string& record);
    /// Remembers a deletion made on this host (qel::CPrstLastChanges) in the thread's
    /// transaction, unless the same or a later deletion of the object is remembered (the
    /// console's own); nothing without a session of its own.
    void keepDeletion(const std::string& recordClass, int family, const std::string& query,
                      const qel::CTimeT& time, int32_t server);
    /// The thread's database transaction, read-write; nothing without a session of its own.
    void beginTransaction();
    void endTransaction();
    void rollbackTransaction();

    CMasterController* masterController() const;
    CIReplicatedObjectFinder* finder() const { return _finder.get(); }
    CProtocolFamily family() const;
    /// The bytes of one replicated transaction at a peer's console.
    uint32_t maxBytes() const { return _maxBytes; }
    /// Whether this receiver writes the changes of classes that are not kept per family.
    bool writesSharedClasses() const;
    CReceiverSubscriber* subscriber() const { return _subscriber.get(); }
    /// Whether some peer's log would take a change of the class made on the server: the ones
    /// no peer takes need not be read at all.
    bool anyPeerTakes(const std::string& recordClass, int32_t server) const;

private:
    qel::CICommandQueueTask* _task;
    std::unique_ptr<CIDHCPContext> _context;
    CWriterTask* _writer;
    CResyncTask* _resync;
    std::shared_ptr<CIReplicatePeerSource> _peers;
    std::shared_ptr<CIReplicatedObjectFinder> _finder;
    std::unique_ptr<CPrstDHCPContextView> _prstContext;
    std::unique_ptr<CPrstDHCPInitializer> _initializer;
    std::unique_ptr<CReceiverSubscriber> _subscriber;
    CISystemBusFactory::BusPtr _bus;
    uint32_t _maxBytes = CSyncConstants::defaultMaxBytes;
    qel::CIReplicationNotifier* _notifier = nullptr;
    bool _contextClosed = false;
    qel::CPrstDBSession* _session = nullptr;
    bool _inTransaction = false;
};

} // namespace qel
