// host/CHostAddress.h
#pragma once
#include "class_a/standard/CEndpoint.h"

namespace qel::host {

/// What the host asks of an endpoint's address.
class CHostAddress {
public:
    /// 127.0.0.0/8, ::1 and IPv4-mapped 127.0.0.0/8.
    static bool isLoopback(const CEndpoint& endpoint);
};

} // namespace qel::host
