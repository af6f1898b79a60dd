// class_b/dhcp/leasecast/CPublisherProcessor.cpp
#include "class_b/dhcp/leasecast/CPublisherProcessor.h"

#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/leasecast/CLeasecastClient.h"
#include "class_b/dhcp/leasecast/CLeasecastClientConnectFail.h"
#include "class_b/dhcp/leasecast/CLeasecastClientServerError.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CLeasecastOutdated.h"
#include "class_b/dhcp/leasecast/CPublisherTLS.h"

#include <cstdio>
#include <string>

namespace qel {

CPublisherProcessor::CPublisherProcessor(CPublisherTLS* state) : _state(state) {}

CPublisherProcessor::~CPublisherProcessor() = default;

void CPublisherProcessor::begin() {
    _count = 0;
    _heldAlready = 0;
    _lastLine = 0;
    _posted.clear();
    _postedBytes = 0;
    ::gettimeofday(&_start, nullptr);
    try {
        _state->send("begin_transaction\n\n");
    } catch (const CLeasecastClientServerError&) {
        abort();
        throw;
    }
}

void CPublisherProcessor::_processRecord(const std::string& record, uint32_t line) {
    while (
        _state->unanswered() >= CLeasecastClient::kWindow ||
        (_state->unanswered() > 0 && _postedBytes + record.size() > CLeasecastClient::kWindowBytes))
        _settleOldest();
    _state->post(record);
    CMasterController* controller = _state->controller();
    _posted.push_back({line, record.size(),
                       controller != nullptr && madeElsewhere(record, controller->serverIndex())});
    _postedBytes += record.size();
}

void CPublisherProcessor::_settleOldest() {
    uint32_t line = _lastLine;
    bool elsewhere = false;
    if (!_posted.empty()) {
        line = _posted.front().line;
        elsewhere = _posted.front().elsewhere;
        _postedBytes -= _posted.front().bytes;
        _posted.pop_front();
    }
    try {
        _state->take();
    } catch (const CLeasecastOutdated&) {
        if (elsewhere) {
            // Passed on from another peer, which sent it to this one as well: nothing is lost.
            ++_heldAlready;
            CLeasecastLog::log(_state->controller(), qel::CException::Debug,
                               qel::CMessage("Server %1 already holds the change made elsewhere "
                                             "at line %2 of file '%3', or a later one.")
                                   << _state->serverName() << line << fileName());
        } else {
            CLeasecastLog::reportCaught(_state->controller());
        }
    } catch (CLeasecastClientServerError& e) {
        e.setLineNumber(static_cast<int32_t>(line));
        e.setFileName(fileName());
        throw;
    } catch (const CLeasecastClientConnectFail&) {
        _posted.clear();
        _postedBytes = 0;
        throw;
    }
    ++_count;
    _lastLine = line;
    // A large log (a full copy's) shows how far it has gone, now and then.
    if (_count % kProgressRecords == 0)
        CLeasecastLog::log(_state->controller(), qel::CException::Info,
                           qel::CMessage("The sync publisher has sent %1 records of file '%2' to "
                                         "server %3.")
                               << _count << fileName() << _state->serverName());
}

void CPublisherProcessor::end() {
    // Every record's reply before the end: a refusal among them ends the file there.
    try {
        while (_state->unanswered() > 0)
            _settleOldest();
    } catch (const qel::CException&) {
        abort();
        throw;
    }
    try {
        _state->sendEnd(_count);
    } catch (CLeasecastClientServerError& e) {
        // The peer refused the transaction as a whole: named by its file and its last record.
        e.setLineNumber(static_cast<int32_t>(_lastLine));
        e.setFileName(fileName());
        throw;
    }
    ::gettimeofday(&_end, nullptr);
    const double elapsed = static_cast<double>(_end.tv_sec - _start.tv_sec) +
                           static_cast<double>(_end.tv_usec - _start.tv_usec) / 1e6;
    const double rate = elapsed > 0 ? static_cast<double>(_count) / elapsed : 0.0;
    char seconds[32];
    char perSecond[32];
    std::snprintf(seconds, sizeof(seconds), "%g", elapsed);
    std::snprintf(perSecond, sizeof(perSecond), "%g", rate);
    CLeasecastLog::log(_state->controller(), qel::CException::Debug,
                       qel::CMessage("The sync publisher processed %1 commands in %2 seconds at "
                                     "%3 commands per second.")
                           << static_cast<uint32_t>(_count) << std::string(seconds)
                           << std::string(perSecond));
    if (_heldAlready > 0)
        CLeasecastLog::log(_state->controller(), qel::CException::Debug,
                           qel::CMessage("Server %1 already held %2 changes of file '%3' made "
                                         "elsewhere.")
                               << _state->serverName() << _heldAlready << fileName());
}

bool CPublisherProcessor::madeElsewhere(const std::string& record, int32_t ownIndex) {
    static const std::string key = "\n_event_server=";
    const size_t at = record.find(key);
    if (at == std::string::npos)
        return false;
    const size_t start = at + key.size();
    const size_t end = record.find('\n', start);
    return record.compare(start, end == std::string::npos ? std::string::npos : end - start,
                          std::to_string(ownIndex)) != 0;
}

void CPublisherProcessor::abort() {
    // The replies to the records sent after a refused one are read and dropped, so that the
    // abort gets its own.
    while (_state->unanswered() > 0) {
        try {
            _state->take();
        } catch (const CLeasecastOutdated&) {
        } catch (const CLeasecastClientServerError&) {
        }
    }
    _posted.clear();
    _postedBytes = 0;
    _state->send("abort_transaction\n\n");
}

} // namespace qel
