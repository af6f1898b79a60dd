// class_a/prst_generic/CRoleHelper.cpp
#include "class_a/prst_generic/CRoleHelper.h"

#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstBatch.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/qel_text.h"

namespace qel {

namespace {
CIPrstAbstractFactory* registryOf(CPrstContext* context) {
    return context != nullptr && context->session() != nullptr
               ? context->session()->abstractFactory()
               : nullptr;
}
} // namespace

CRoleHelper::CRoleHelper(CPrstContext* context) : CRoleHelper(CDomainID(-1), context) {}

CRoleHelper::CRoleHelper(const CDomainID& id, CPrstContext* context)
    : _id(id), _context(context), _session(context != nullptr ? context->session() : nullptr),
      _domainFinder(registryOf(context)), _capabilityFinder(registryOf(context)) {}

CRoleHelper::CRoleHelper(const CRoleHelper& other) : CRoleHelper(other._id, other._context) {}

CRoleHelper::~CRoleHelper() = default;

void CRoleHelper::_tableRights(const std::string& text, CTableRightsEntry& entry) const {
    std::string rest = text;
    std::string item;
    while (qel_text::token(rest, '/', item)) {
        if (item.empty())
            continue;
        const size_t colon = item.find(':');
        const std::string typeName = item.substr(0, colon);
        const std::string rightsText = colon == std::string::npos ? "" : item.substr(colon + 1);
        // The published error catalogue gives this method text.
        if (!CPrstCapability::availableTarget(_session, typeName))
            QEL_THROW(CException, "CPrstAccountHelper::_tableRights",
                      CMessage("Table '%1' does not exist.") << typeName,
                      CMessage("Available tables are: %1")
                          << CPrstCapability::availableTargets(_session));
        CAccessRights rights(CAccessRights::None);
        if (!rightsText.empty())
            rights.fromString(rightsText);
        entry.add(typeName, rights);
    }
    if (!entry.allows("domain", CAccessRights::Read))
        entry.add("domain", CAccessRights::Read);
}

std::string CRoleHelper::tableRightsText(const CTableRightsEntry& entry) const {
    std::string text;
    for (const auto& [typeName, rights] : entry)
        text += (text.empty() ? "" : "/") + typeName + ":" + rights.toString();
    return text;
}

std::string CRoleHelper::domainTableRightsText(const CTableRights& rights) const {
    std::string text;
    for (const auto& [domain, entry] : rights)
        text += (text.empty() ? "" : "//") + domainName(domain) + "::" + tableRightsText(entry);
    return text;
}

void CRoleHelper::createCapabilities(const CTableRightsEntry& entry, CapabilityMap& made) const {
    for (const auto& [typeName, rights] : entry) {
        CapabilityPtr capability(_session, _capabilityFinder.prototype()->createNew(nullptr));
        capability.get()->setTargetClass(typeName);
        capability.get()->setRoleID(_id);
        capability.get()->setGrantedRights(rights);
        capability.get()->commit(kPrstArgument, kPrstDBMode);
        made.emplace(typeName, capability);
    }
}

void CRoleHelper::removeCapabilities(CapabilityList& capabilities) const {
    for (CapabilityPtr& capability : capabilities) {
        (*capability)->remove();
        (*capability)->commit(kPrstArgument, kPrstDBMode);
    }
}

CDomainID CRoleHelper::_translateFromString(const std::string& text) const {
    const CNumberConversion number(text, 10);
    // The empty text reads as the number 0; it names no domain.
    const bool valid = number.isValid() && !text.empty();
    if (_context != nullptr && _context->flag()) {
        if (!valid)
            CNumberConversion::toLong(text.empty() ? std::string("-") : text, 10);
        return CDomainID(static_cast<int32_t>(number.value()), CDomainID::Device);
    }
    // The database ignores trailing blanks in comparisons; names match exactly here.
    CPrstBatch<CPrstDomainNameID> found(
        _domainFinder.prototype()->selectByName(text, kPrstDBMode, 50));
    for (const auto& record : found)
        if (record->name() == text)
            return CDomainID(record->domainID().id(), CDomainID::Device);
    if (valid && !number.isSigned() && number.value() <= 0xFFFFFFFFull)
        return CDomainID(static_cast<int32_t>(static_cast<uint32_t>(number.value())),
                         CDomainID::Device);
    // The published error catalogue gives this method text.
    QEL_THROW(CException, "CPrstAccountHelper::_translateFromString",
              CMessage("Cannot translate domain '%1' to an OID.") << text,
              CMessage("Domain doesn't exist."));
}

void CRoleHelper::parseDomains(const std::string& text, DomainList& domains) const {
    std::string rest = text;
    std::string item;
    while (qel_text::token(rest, ',', item)) {
        qel_text::trimLeft(item, ' ');
        qel_text::trimRight(item, ' ');
        domains.push_back(_translateFromString(item));
    }
}

std::string CRoleHelper::domainName(const CDomainID& id) const {
    const std::string number = std::to_string(id.id());
    if (_context != nullptr && _context->flag())
        return number;
    CPrstBatch<CPrstDomainNameID> found(
        _domainFinder.prototype()->selectByDomainID(id, kPrstDBMode, 1));
    return found.empty() ? number : found.front()->name();
}

std::string CRoleHelper::domainNames(const DomainList& domains) const {
    std::string text;
    bool first = true;
    for (const CDomainID& id : domains) {
        text += (first ? "" : ",") + domainName(id);
        first = false;
    }
    return text;
}

} // namespace qel
