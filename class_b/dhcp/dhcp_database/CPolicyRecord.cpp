// class_b/dhcp/dhcp_database/CPolicyRecord.cpp
#include "class_b/dhcp/dhcp_database/CPolicyRecord.h"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

#include "class_a/extended/CQuerySpec.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CDHCPRecordText.h"
#include "class_b/dhcp/dhcp_database/CLeaseRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPController.h"

#include <memory>

namespace qel {

namespace {

const char* const kSet = "CPolicyRecord::_set";
const std::string kFailed = "Failed to set a policy record from text.";

qel::CPrstContext* prst(CPrstDHCPContext* context) {
    return context == nullptr ? nullptr : &context->prstContext();
}

COptionPtr newStore(const CPrstDHCPContext* context) {
    if (context == nullptr)
        return COptionPtr();
    return context->newOptionStore("policy-options");
}

} // namespace

template <class... BASE_ARGS>
CPolicyRecord::CPolicyRecord(std::in_place_t, CPrstDHCPContext* context, BASE_ARGS&&... base)
    : CPersistentSecuredObject(std::forward<BASE_ARGS>(base)...), _dhcpContext(context),
      _name("NAME", CDBFieldType::dbTypeString(), policiesTable(context), this),
      _enforce("ENFORCE", CDBFieldType::dbTypeBool(), policiesTable(context), true, this),
      _description("DESCRIPTION", CDBFieldType::dbTypeString(), policiesTable(context),
                   std::string(), this),
      _options("OPTIONS", CDBFieldType::dbTypeCObject(), policiesTable(context), newStore(context),
               this) {}

CPolicyRecord::CPolicyRecord(CPrstDHCPContext* context, bool persistent)
    : CPolicyRecord(std::in_place, context, prst(context), prstClassName(), false,
                    policiesTable(context), policiesTable(context), persistent) {}

CPolicyRecord::CPolicyRecord(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent)
    : CPolicyRecord(std::in_place, context, prst(context), id, policiesTable(context), persistent) {
}

CPolicyRecord::CPolicyRecord(qel::CPrstController* controller, const qel::CPrstID& id, int)
    : CPolicyRecord(std::in_place, CPrstDHCPController::dhcpContextOf(controller), controller, id,
                    policiesTable(CPrstDHCPController::dhcpContextOf(controller)), true) {}

CPolicyRecord::CPolicyRecord(const CPolicyRecord& other)
    : CPersistentSecuredObject(other), _dhcpContext(other._dhcpContext), _name(other._name, this),
      _enforce(other._enforce, this), _description(other._description, this),
      _options(other._options, this) {}

CPolicyRecord::~CPolicyRecord() = default;

const std::string& CPolicyRecord::prstClassName() {
    static const std::string name("CPolicyRecord");
    return name;
}

const std::string& CPolicyRecord::objectTypeName() {
    static const std::string name("policy");
    return name;
}

const std::string& CPolicyRecord::policiesTableBase() {
    static const std::string name("dhcp_policies");
    return name;
}

std::string CPolicyRecord::policiesTable(const CPrstDHCPContext* context) {
    return policiesTableBase() + (context == nullptr ? "" : context->protocolFamily().text());
}

void CPolicyRecord::_postConstruction(int32_t flag) {
    CPersistentSecuredObject::_postConstruction(flag);
    if (flag != 0 && !isPrototypeInstance())
        securedObject().securedMemberships().addMembershipIfAbsent(
            qel::CDomainID(2, qel::CDomainID::Device), qel::CDomainID::Device);
}

void CPolicyRecord::string(const std::string& text) {
    _set(CStringMap(text));
}

void CPolicyRecord::_set(const CStringMap& map) {
    CDHCPRecordText::readOID(*this, map, kSet, kFailed);
    CDHCPRecordText::readModTime(*this, map, kSet, kFailed);
    CDHCPRecordText::readDomains(*this, map);
    setDescription(map.getOr("description", ""));
    setName(map.getOr("name", ""));
    setEnforce(!map.exists("enforce") || map.getBool("enforce"));
    CDHCPRecordText::readOptions(options(), map, _dhcpContext);
    // The store changes in place, which the attribute does not see.
    _options.setDirty(true);
}

std::string CPolicyRecord::string() const {
    CStringMap map(false);
    CDHCPRecordText::writeCommon(*this, map);
    map.set("name", name());
    map.setBool("enforce", enforce());
    map.set("description", description());
    return CDHCPRecordText::joinWithOptions(map, options(), _dhcpContext, "CPolicyRecord::string",
                                            "Cannot write a policy record as text.");
}

qel::CGeneralPtr<qel::CQuerySpec> CPolicyRecord::querySpec() const {
    qel::CGeneralPtr<qel::CQuerySpec> spec(new qel::CQuerySpec(130));
    spec.get()->add("NAME", name());
    return spec;
}

void CPolicyRecord::commit(int32_t argument, int32_t mode) {
    if (isModified() && !isDeleted()) {
        CPolicyRecord probe(_dhcpContext, true);
        ObjectListPtr same = probe.selectByName(name(), qel::kPrstDBMode, 2);
        bool taken = false;
        for (CPolicyRecord* other : *same) {
            taken = taken || other->oid() != oid();
            delete other;
        }
        if (taken)
            QEL_THROW(qel::CException, "CPolicyRecord::commit",
                      CMessage("Cannot commit record %1 of class %2.") << oid() << prstClassName(),
                      CMessage("A policy named '%1' exists already.") << name());
    }
    CPersistentSecuredObject::commit(argument, mode);
}

CPolicyRecord* CPolicyRecord::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPolicyRecord(_dhcpContext, id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CPolicyRecord* CPolicyRecord::_newInstance(bool persistent) {
    return new CPolicyRecord(_dhcpContext, persistent);
}

CPolicyRecord::ObjectListPtr CPolicyRecord::selectByName(const std::string& name, int32_t mode,
                                                         int32_t count) {
    CStringMap arguments(false);
    arguments["NAME"] = name;
    return fastSelect("policy.name", arguments, qel::kPrstInstanceMode, mode, count);
}

CPolicyRecord::ObjectListPtr CPolicyRecord::selectByDomains(const std::set<int32_t>& domains,
                                                            int32_t mode, int32_t count) {
    CStringMap arguments(false);
    CLeaseRecordText::domainArgs(domains, policiesTable(_dhcpContext), arguments,
                                 "The selection names %1 domains, more than %2.");
    return fastSelect("policy.dom", arguments, qel::kPrstInstanceMode, mode, count);
}

template class CIPersistentObject<CPolicyRecord>;
template class CFirstClassObject<CPolicyRecord>;
template class CPersistentSecuredObject<CPolicyRecord>;

} // namespace qel
