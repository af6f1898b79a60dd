// class_a/prst_generic/CPrstResourceTranslator.cpp
#include "class_a/prst_generic/CPrstResourceTranslator.h"

#include "class_a/extended/CProtocolContext.h"
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstPrototypeFinder.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstBatch.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstDomainGroup.h"
#include "class_a/prst_generic/CPrstDomainNameID.h"
#include "class_a/prst_generic/CPrstUserAccount.h"
#include "class_a/security/CAccessRights.h"
#include "class_a/standard/qel_text.h"

#include <optional>

namespace qel {

// Rewrites comma lists of names as lists of ids by looking each item up through the class
// prototypes of the session's factory. The list methods differ only in the lookup they hand to
// _translate, which does the splitting and joining, while domainName goes the other way, from id
// to name. The lookups reach the database through the session taken from the context here, so they
// need a context that is not null; rightsValue works on its text alone.
CPrstResourceTranslator::CPrstResourceTranslator(CPrstContext* context)
    : _context(context), _session(context != nullptr ? context->session() : nullptr) {}

CPrstResourceTranslator::~CPrstResourceTranslator() = default;

// With a lookup that knows only "a", as 7, the text "a,b" becomes "7,b". The text is copied first
// because token takes the items off the string it is given.
template <class LOOKUP>
std::string CPrstResourceTranslator::_translate(const std::string& text, LOOKUP lookup) {
    std::string rest = text;
    std::string item;
    std::string out;
    bool first = true;
    while (qel_text::token(rest, ',', item)) {
        const std::optional<int32_t> id = lookup(item);
        // An item without an id is written back as read, so a list that already holds numbers
        // keeps them, unless a record bears such a number as its name.
        out += (first ? "" : ",") + (id.has_value() ? std::to_string(*id) : item);
        first = false;
    }
    return out;
}

std::string CPrstResourceTranslator::domainIDs(const std::string& text) const {
    CPrstPrototypeFinder<CPrstDomainNameID> finder(_session->abstractFactory());
    return _translate(text, [&](const std::string& name) -> std::optional<int32_t> {
        // The database ignores trailing blanks in comparisons; names match exactly here.
        CPrstBatch<CPrstDomainNameID> found(
            finder.prototype()->selectByName(name, kPrstDBMode, 50));
        // The batch can hold names that differ from the item in trailing blanks, so it is searched
        // for the first exact match.
        for (const auto& record : found)
            if (record->name() == name)
                return record->domainID().id();
        return std::nullopt;
    });
}

std::string CPrstResourceTranslator::domainGroupIDs(const std::string& text) const {
    CPrstPrototypeFinder<CPrstDomainGroup> finder(_session->abstractFactory());
    return _translate(text, [&](const std::string& name) -> std::optional<int32_t> {
        CPrstBatch<CPrstDomainGroup> found(finder.prototype()->selectByName(name, kPrstDBMode, 50));
        for (const auto& group : found)
            if (group->name() == name)
                return group->groupID().id();
        return std::nullopt;
    });
}

std::string CPrstResourceTranslator::accessIDs(const std::string& text) const {
    // A context without an owner counts as family 0, and the device class follows from that.
    const CProtocolFamily family = _context->owner() != nullptr
                                       ? _context->owner()->protocolFamily()
                                       : CProtocolFamily(0);
    const std::string deviceClass = CPrstDeviceAccount::familyClass(family);
    CPrstAbstractFactory* registry = _session->abstractFactory();
    return _translate(text, [&](const std::string& name) -> std::optional<int32_t> {
        // A factory that has no device account prototype skips this step, and the item goes on to
        // the user accounts.
        if (registry->hasPrototype(CPrstDeviceAccount::prstClassName())) {
            auto* device = dynamic_cast<CPrstDeviceAccount*>(
                registry->prototypeObject(CPrstDeviceAccount::prstClassName()));
            CPrstBatch<CPrstAccount> found(device->selectByName(name, deviceClass, kPrstDBMode, 1));
            if (!found.empty() && found.front()->name() == name)
                return found.front()->accessID().id();
        }
        // Reached only when no device account matched, so a device hides a user account of the
        // same name.
        if (registry->hasPrototype(CPrstUserAccount::prstClassName())) {
            auto* user = dynamic_cast<CPrstUserAccount*>(
                registry->prototypeObject(CPrstUserAccount::prstClassName()));
            CPrstBatch<CPrstAccount> found(user->selectByName(name, 1));
            if (!found.empty() && found.front()->name() == name)
                return found.front()->accessID().id();
        }
        return std::nullopt;
    });
}

std::string CPrstResourceTranslator::rightsValue(const std::string& text) const {
    CAccessRights rights(CAccessRights::None);
    rights.fromString(text);
    // The cast keeps a set top bit from printing as a minus sign: bit 31 alone gives 2147483648.
    return std::to_string(static_cast<uint32_t>(rights.value()));
}

std::string CPrstResourceTranslator::domainName(const CDomainID& id) const {
    // The names are read whatever the context's flag says.
    CPrstPrototypeFinder<CPrstDomainNameID> finder(_session->abstractFactory());
    CPrstBatch<CPrstDomainNameID> found(finder.prototype()->selectByDomainID(id, kPrstDBMode, 1));
    return found.empty() ? std::to_string(id.id()) : found.front()->name();
}

} // namespace qel
