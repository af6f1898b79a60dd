// class_b/dhcp/dhcp_database/CLeaseRecordText.cpp
#include "class_b/dhcp/dhcp_database/CLeaseRecordText.h"

#include "class_a/oodb_persistence/COIDTranslator.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/prst_generic/CPrstSecuredObjectImpl.h"
#include "class_a/security/CAccessToken.h"
#include "class_a/standard/CStringMap.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

#include <algorithm>
#include <set>

namespace qel {

namespace {

using Accounts = qel::COIDTranslator<qel::CPrstAccount, qel::CPrstDeviceAccount>;

bool isOptionKey(const std::string& key) {
    return key.compare(0, 7, "option ") == 0 || key.compare(0, 8, "-option ") == 0;
}

} // namespace

bool CLeaseRecordText::jsonOptions(const CPrstDHCPContext* context) {
    const int32_t policy = context->jsonPolicy().value();
    return policy == 1 || policy == 2;
}

void CLeaseRecordText::readOptions(const CPrstDHCPContext* context, const CStringMap& map,
                                   COptionPtr store) {
    store.get()->clearValues();
    if (jsonOptions(context)) {
        store.get()->json(map.getOr("options", std::string()));
        return;
    }
    std::string lines;
    for (const auto& [key, value] : map)
        if (isOptionKey(key))
            lines += key + "=" + value + "\n";
    if (!lines.empty())
        store.get()->string(lines);
}

std::string CLeaseRecordText::writeOptions(const CPrstDHCPContext* context, CStringMap& map,
                                           const COptionPtr& store) {
    if (!store.isValid())
        return std::string();
    if (jsonOptions(context)) {
        map.set("options", store.get()->json());
        return std::string();
    }
    return store.get()->string();
}

int32_t CLeaseRecordText::accountOID(CPrstDHCPContext* context, const std::string& name) {
    qel::CPrstContext* prst = &context->prstContext();
    if (name == "0" || prst->flag())
        return static_cast<int32_t>(qel::CNumberConversion(name).value());
    return Accounts(prst).toOID(
        name, qel::CPrstDeviceAccount::familyClass(context->protocolFamily()), false);
}

std::string CLeaseRecordText::accountName(CPrstDHCPContext* context, int32_t oid) {
    qel::CPrstContext* prst = &context->prstContext();
    if (prst->flag())
        return std::to_string(oid);
    if (oid == 0)
        return "0";
    const std::string name = Accounts(prst)._toName(oid, false);
    return name.empty() ? "0" : name;
}

namespace {

template <class PAIRS>
void refuseLineBreaks(const PAIRS& pairs, const char* method, const char* message) {
    // One pass over each value (find_first_of looks each byte up in the set).
    for (const auto& [key, value] : pairs)
        if (std::any_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }))
            QEL_THROW_STATIC(CException, method, CMessage(message),
                             CMessage("The value of '%1' holds a line break.") << key);
}

} // namespace

void CLeaseRecordText::checkLineBreaks(const CStringMap& map, const char* method,
                                       const char* message) {
    refuseLineBreaks(map, method, message);
}

void CLeaseRecordText::checkLineBreaks(
    const std::vector<std::pair<std::string, std::string>>& pairs, const char* method,
    const char* message) {
    refuseLineBreaks(pairs, method, message);
}

void CLeaseRecordText::domainFilter(const qel::CAccessToken& token, const std::string& table,
                                    CStringMap& args) {
    std::set<int32_t> domains;
    for (const qel::CDomainID& domain : token.domains())
        domains.insert(domain.id());
    domainArgs(domains, table, args, "The access token holds %1 domains, more than %2.");
}

void CLeaseRecordText::domainArgs(const std::set<int32_t>& domains, const std::string& table,
                                  CStringMap& args, const char* tooMany) {
    // Each count of domains is a statement of its own, numbered from the template's cursor;
    // the catalogue leaves each domain-filtered statement room for this many.
    if (domains.size() > kMaxFilterDomains)
        QEL_THROW_STATIC(qel::CPrstException<2>, "CLeaseRecordText::domainFilter",
                         CMessage("Cannot select persistent objects of table '%1'.") << table,
                         CMessage(tooMany)
                             << static_cast<uint32_t>(domains.size()) << kMaxFilterDomains);
    qel::CPrstSecuredObjectImpl::domainSelectArgs(domains, table, args);
}

const std::string& CLeaseRecordText::familyStatement(const CPrstDHCPContext* context,
                                                     const char* method, const char* message,
                                                     const std::string& four,
                                                     const std::string& six) {
    const int32_t family = context->protocolFamily().value();
    if (family == 4)
        return four;
    if (family == 6)
        return six;
    QEL_THROW_STATIC(CException, method, CMessage(message), CMessage("Unknown protocol family."));
}

} // namespace qel
