// class_b/dhcp/pulsewire/CHeartbeatPeer.h
#pragma once
#include "class_a/extended/CSystemMode.h"
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/CTimeT.h"

#include <cstdint>

namespace qel {

/// One heartbeat target: where it is queried, what it last reported and when, and whether a
/// query to it is waiting for its answer.
class CHeartbeatPeer {
public:
    /// Mode unknown, index -1, last answer now.
    CHeartbeatPeer(const CEndpoint& endpoint, int32_t interval, int32_t sourceObject);

    /// The last answer with a known mode is at most three intervals old.
    bool isAlive(const CTimeT& now) const;
    /// A mode other than unknown also makes now the last answer.
    void setMode(const CSystemMode& mode);

    const CEndpoint& endpoint() const { return _endpoint; }
    const CSystemMode& mode() const { return _mode; }
    int32_t index() const { return _index; }
    void setIndex(int32_t index) { _index = index; }
    const CTimeT& lastAnswer() const { return _lastAnswer; }
    int32_t interval() const { return _interval; }
    int32_t sourceObject() const { return _sourceObject; }
    bool queryOutstanding() const { return _queryOutstanding; }
    void setQueryOutstanding(bool outstanding) { _queryOutstanding = outstanding; }

private:
    CEndpoint _endpoint;
    CSystemMode _mode{static_cast<int32_t>(CSystemMode::unknown)};
    int32_t _index = -1;
    CTimeT _lastAnswer;
    int32_t _interval;
    int32_t _sourceObject;
    bool _queryOutstanding = false;
};

} // namespace qel
