// class_b/dhcp/dhcp_base/CVendorLookup.cpp
#include "class_b/dhcp/dhcp_base/CVendorLookup.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"

namespace qel {

CVendorLookup::CVendorLookup(CMasterController* /*controller*/) {}

CVendorLookup::~CVendorLookup() = default;

CVendorAttributesPtr CVendorLookup::locate(const std::string& vendorClass) const {
    const auto it = _classes.find(vendorClass);
    if (it != _classes.end())
        return it->second;
    for (const std::string& pattern : _patterns)
        if (qel_text::wildcardMatch(pattern, vendorClass)) {
            const auto entry = _classes.find(pattern);
            if (entry != _classes.end())
                return entry->second;
        }
    QEL_THROW_SEV(qel::CException, qel::CException::Warning, "CVendorLookup::locate",
                  qel::CMessage("Cannot find attributes for vendor class '%1'.") << vendorClass,
                  qel::CMessage("This vendor class is not defined."));
}

CVendorAttributesPtr CVendorLookup::locate(int32_t enterprise,
                                           const std::string& vendorClass) const {
    for (const auto& [name, definition] : _classes) {
        const CVendorID id = definition->vendorId();
        if (!id.empty() && id[0] == enterprise && qel_text::wildcardMatch(name, vendorClass))
            return definition;
    }
    QEL_THROW_SEV(qel::CException, qel::CException::Warning, "CVendorLookup::locate",
                  qel::CMessage("Cannot find attributes for vendor %1, class '%2'.")
                      << enterprise << vendorClass,
                  qel::CMessage("This vendor class is not defined."));
}

bool CVendorLookup::isDefined(const std::string& vendorClass) const {
    if (_classes.count(vendorClass) != 0)
        return true;
    for (const std::string& pattern : _patterns)
        if (qel_text::wildcardMatch(pattern, vendorClass))
            return true;
    return false;
}

bool CVendorLookup::hasVendor(const CVendorID& vendorID) const {
    for (const auto& entry : _classes)
        if (entry.second->vendorId() == vendorID)
            return true;
    return false;
}

void CVendorLookup::add(const Definitions& definitions) {
    for (const auto& [name, definition] : definitions) {
        _classes[name] = definition;
        if (name.find_first_of("*?") != std::string::npos)
            _patterns.push_back(name);
    }
}

void CVendorLookup::clear() {
    _classes.clear();
    _patterns.clear();
}

std::string CVendorLookup::string() const {
    std::string text;
    for (const auto& entry : _classes)
        text += entry.second->string() + "\n";
    return text;
}

} // namespace qel
