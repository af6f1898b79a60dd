// class_b/dhcp/dhcp_database/CPrstRule.cpp
#include "class_b/dhcp/dhcp_database/CPrstRule.h"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

#include "class_a/extended/CQuerySpec.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/PrstColumnCopy.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/qel_text.h"
#include "class_b/dhcp/dhcp_database/CDHCPRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPController.h"

namespace qel {

namespace {

const char* const kSet = "CPrstRule::_set";
const std::string kFailed = "Failed to set a rule record from text.";

qel::CPrstContext* prst(CPrstDHCPContext* context) {
    return context == nullptr ? nullptr : &context->prstContext();
}

} // namespace

template <class... BASE_ARGS>
CPrstRule::CPrstRule(std::in_place_t, CPrstDHCPContext* context, BASE_ARGS&&... base)
    : CPersistentSecuredObject(std::forward<BASE_ARGS>(base)...), _dhcpContext(context),
      _condition("CONDITION", CDBFieldType::dbTypeString(), rulesTable(context), std::string(),
                 this),
      _domainsResult("DOMAINS_RESULT", CDBFieldType::dbTypeString(), rulesTable(context),
                     std::string(), this),
      _rolesResult("ROLES_RESULT", CDBFieldType::dbTypeString(), rulesTable(context), std::string(),
                   this),
      _priority("PRI", CDBFieldType::dbTypeLong(), rulesTable(context), this),
      _description("DESCRIPTION", CDBFieldType::dbTypeString(), rulesTable(context), std::string(),
                   this),
      _persist("PERSIST", CDBFieldType::dbTypeBool(), rulesTable(context), false, this) {}

CPrstRule::CPrstRule(CPrstDHCPContext* context, bool persistent)
    : CPrstRule(std::in_place, context, prst(context), prstClassName(), false, rulesTable(context),
                rulesTable(context), persistent) {}

CPrstRule::CPrstRule(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent)
    : CPrstRule(std::in_place, context, prst(context), id, rulesTable(context), persistent) {}

CPrstRule::CPrstRule(qel::CPrstController* controller, const qel::CPrstID& id, int)
    : CPrstRule(std::in_place, CPrstDHCPController::dhcpContextOf(controller), controller, id,
                rulesTable(CPrstDHCPController::dhcpContextOf(controller)), true) {}

// The columns that a copy and an assignment take: all of them.
#define QEL_RULE_COLUMNS(X)                                                                        \
    X(_condition) X(_domainsResult) X(_rolesResult) X(_priority) X(_description) X(_persist)

CPrstRule::CPrstRule(const CPrstRule& other)
    : CPersistentSecuredObject(other),
      _dhcpContext(other._dhcpContext) QEL_RULE_COLUMNS(QEL_PRST_COPY_COLUMN) {}

CPrstRule& CPrstRule::operator=(const CPrstRule& other) {
    if (&other == this)
        return *this;
    securedObject().setMemberships(other.securedObject().securedMemberships());
    QEL_RULE_COLUMNS(QEL_PRST_ASSIGN_COLUMN)
    return *this;
}

#undef QEL_RULE_COLUMNS

CPrstRule::~CPrstRule() = default;

const std::string& CPrstRule::prstClassName() {
    static const std::string name("CPrstRule");
    return name;
}

const std::string& CPrstRule::objectTypeName() {
    static const std::string name("rule");
    return name;
}

const std::string& CPrstRule::rulesTableBase() {
    static const std::string name("qel_rule");
    return name;
}

std::string CPrstRule::rulesTable(const CPrstDHCPContext* context) {
    return rulesTableBase() + (context == nullptr ? "" : context->protocolFamily().text());
}

std::string CPrstRule::bracketed(const std::string& text) {
    std::string trimmed = text;
    qel::qel_text::trimLeftAny(trimmed, " \t");
    qel::qel_text::trimRightAny(trimmed, " \t");
    if (!trimmed.empty() && trimmed.front() == '[' && trimmed.back() == ']')
        return text;
    return "[" + text + "]";
}

void CPrstRule::string(const std::string& text) {
    _set(CStringMap(text));
}

void CPrstRule::_set(const CStringMap& map) {
    CDHCPRecordText::readOID(*this, map, kSet, kFailed);
    CDHCPRecordText::readDomains(*this, map);
    setCondition(map.getOr("condition", ""));
    setDomainsResult(map.getOr("domains_result", ""));
    setRolesResult(map.getOr("roles_result", ""));
    setDescription(map.getOr("description", ""));
    setPersist(map.exists("persist") && map.getBool("persist"));
    int32_t priority = 0;
    const std::string pri = map.getOr("pri", "");
    if (!pri.empty() && !CDHCPRecordText::parseLong(pri, priority))
        CDHCPRecordText::fail(kSet, kFailed, "Invalid value of key 'pri'.");
    setPriority(priority);
    CDHCPRecordText::readModTime(*this, map, kSet, kFailed);
}

std::string CPrstRule::string() const {
    CStringMap map(false);
    CDHCPRecordText::writeCommon(*this, map);
    map.set("condition", condition());
    map.set("description", description());
    map.set("domains_result", domainsResult());
    map.set("roles_result", rolesResult());
    map.setLong("pri", priority());
    map.setBool("persist", persist());
    return CDHCPRecordText::join(map, "CPrstRule::string", "Cannot write a rule record as text.");
}

qel::CGeneralPtr<qel::CQuerySpec> CPrstRule::querySpec() const {
    qel::CGeneralPtr<qel::CQuerySpec> spec(new qel::CQuerySpec(136));
    spec.get()->add("CONDITION", condition());
    return spec;
}

CPrstRule* CPrstRule::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstRule(_dhcpContext, id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstRule* CPrstRule::_newInstance(bool persistent) {
    return new CPrstRule(_dhcpContext, persistent);
}

CPrstRule::ObjectListPtr CPrstRule::selectByPriority(int32_t mode, int32_t count) {
    return fastSelect("rule.priority", CStringMap(false), qel::kPrstInstanceMode, mode, count);
}

template class CIPersistentObject<CPrstRule>;
template class CFirstClassObject<CPrstRule>;
template class CPersistentSecuredObject<CPrstRule>;

} // namespace qel
