// class_b/dhcp/pulsewire/CHeartbeatPeer.cpp
#include "class_b/dhcp/pulsewire/CHeartbeatPeer.h"

namespace qel {

CHeartbeatPeer::CHeartbeatPeer(const CEndpoint& endpoint, int32_t interval, int32_t sourceObject)
    : _endpoint(endpoint), _lastAnswer(CTimeT::now()), _interval(interval),
      _sourceObject(sourceObject) {}

bool CHeartbeatPeer::isAlive(const CTimeT& now) const {
    return _lastAnswer.value() + 3 * static_cast<int64_t>(_interval) >= now.value();
}

void CHeartbeatPeer::setMode(const CSystemMode& mode) {
    _mode = mode;
    if (mode.value() != CSystemMode::unknown)
        _lastAnswer = CTimeT::now();
}

} // namespace qel
