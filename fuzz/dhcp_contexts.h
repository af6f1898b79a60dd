// fuzz/dhcp_contexts.h
// The DHCP contexts of the fuzz targets: the host's shipped option and vendor definitions of
// each family, found in QEL_DHCP_SPEC_DIR (the run scripts set it), loaded once.
#pragma once
#include "class_a/standard/CException.h"
#include "host/dhcp/CHostDHCPContext.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace fuzz {

inline std::unique_ptr<qel::host::CHostDHCPContext> loadContext(int family) {
    const char* folder = std::getenv("QEL_DHCP_SPEC_DIR");
    const std::string base = folder != nullptr ? folder : "host/dhcp";
    const std::string digit = std::to_string(family);
    return std::make_unique<qel::host::CHostDHCPContext>(
        nullptr, family, base + "/options" + digit + ".specfile",
        base + "/vendors" + digit + ".specfile");
}

inline qel::host::CHostDHCPContext& context(int family) {
    static std::unique_ptr<qel::host::CHostDHCPContext> four = loadContext(4),
                                                        six = loadContext(6);
    return family == 4 ? *four : *six;
}

/// The bytes the packet writes as a server or as a client; false when the write is refused.
template <class Packet> bool written(Packet& packet, bool server, std::vector<uint8_t>& out) {
    try {
        uint64_t length = 0;
        const unsigned char* bytes =
            server ? packet.serializeAsServer(length) : packet.serializeAsClient(length);
        out.assign(bytes, bytes + length);
        return true;
    } catch (qel::CException&) {
        return false;
    }
}

} // namespace fuzz
