// class_b/dhcp/dhcp_base/CDHCPContext.cpp
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"

#include "class_a/standard/CException.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.h"

namespace qel {

namespace {

bool below(const CTagPath& path, std::initializer_list<uint32_t> prefix) {
    if (path.depth() <= prefix.size())
        return false;
    uint64_t i = 0;
    for (uint32_t element : prefix)
        if (path[i++] != element)
            return false;
    return true;
}

} // namespace

CDHCPContext::CDHCPContext(CMasterController* controller, std::string name)
    : qel::CProtocolContext(controller, name) {}

CDHCPContext::~CDHCPContext() = default;

CProtocolFamily CDHCPContext::family() const { return protocolFamilyObject()->family(); }

CProtocolFamily CDHCPContext::protocolFamily() const { return family(); }

CIDHCPProtocolFamily* CDHCPContext::protocolFamilyObject() const {
    return familyProvider()->familyObject();
}

bool CDHCPContext::isSiteSpecificOption(uint32_t tag) const {
    const CProtocolFamily f = family();
    if (f == 4)
        return tag >= 128 && tag <= 254;
    if (f == 6)
        return tag >= 65280 && tag <= 65534;
    QEL_THROW(qel::CException, "CDHCPContext::isSiteSpecificOption",
              qel::CMessage("Cannot determine if option %1 is a site-specific option.") << tag,
              qel::CMessage("Unknown protocol family."));
}

bool CDHCPContext::isServerControlOption(uint32_t tag) const {
    const CProtocolFamily f = family();
    if (f == 4 || f == 6)
        return isServerControlTag(f, tag);
    QEL_THROW(qel::CException, "CDHCPContext::isServerControlOption",
              qel::CMessage("Cannot determine if option %1 is a server control option.") << tag,
              qel::CMessage("Unknown protocol family."));
}

bool CDHCPContext::isVendorSpecificOption(const CTagPath& path) const {
    const CProtocolFamily f = family();
    if (f == 4)
        return below(path, {43}) || below(path, {125, 2});
    if (f == 6)
        return below(path, {17, 2});
    QEL_THROW(qel::CException, "CDHCPContext::isVendorSpecificOption",
              qel::CMessage("Cannot determine if option %1 is a vendor-specific option.")
                  << path.string(),
              qel::CMessage("Unknown protocol family."));
}

COptionPtrPool* CDHCPContext::optionPointerPool() const {
    return familyProvider()->optionPointerPool();
}

std::string CDHCPContext::familyKeyPrefix(CProtocolFamily family) {
    return "ip" + family.text() + ".dhcp" + family.text();
}

} // namespace qel
