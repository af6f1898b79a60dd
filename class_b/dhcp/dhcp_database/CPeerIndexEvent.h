// class_b/dhcp/dhcp_database/CPeerIndexEvent.h
#pragma once
#include "class_a/extended/CAppEvent.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CIPAddress.h"

#include <cstdint>
#include <string>

namespace qel {

/// A heartbeat target reported a server index other than the one known for it: "modify" of
/// "peer_index", instance 0.
class CPeerIndexEvent : public qel::CAppEvent {
public:
    /// server: the publishing server's index; sourceObject: the object id of the replication
    /// peer that names the target (-1 for none).
    CPeerIndexEvent(int32_t server, int32_t sourceObject, const qel::CIPAddress& address,
                    int32_t newIndex);
    ~CPeerIndexEvent() override;

    /// The base keys, then "new_index", "address" (empty when not set) and "source_object".
    void toMap(qel::CStringMap& map) const override;

    int32_t sourceObject() const { return _sourceObject; }
    const qel::CIPAddress& address() const { return _address; }
    int32_t newIndex() const { return _newIndex; }

    /// "peer_index".
    static const std::string& eventClassName();
    /// The event as a peer-index event; null for any other kind.
    static CPeerIndexEvent* fromEvent(qel::CGeneralPtr<qel::CAppEvent> event);

private:
    int32_t _sourceObject;
    qel::CIPAddress _address;
    int32_t _newIndex;
};

} // namespace qel
