// class_a/prst_generic/CPrstDomainNameID.cpp
#include "class_a/prst_generic/CPrstDomainNameID.h"
#include "class_a/oodb_persistence/CIPersistentObject.inl"

#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstProbe.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/qel_text.h"

namespace qel {

namespace {
const std::string& table() {
    return CPrstDomainNameID::domainNameIDTable();
}
} // namespace

CPrstDomainNameID::CPrstDomainNameID(CPrstContext* context, int32_t domainId,
                                     const std::string& name, bool persistent)
    : CIPersistentObject(context, prstClassName(), false, table(), table(), persistent),
      _domainId("DOMAIN_ID", CDBFieldType::dbTypeLong(), table(), domainId, this),
      _name("NAME", CDBFieldType::dbTypeString(), table(), name, this) {}

CPrstDomainNameID::CPrstDomainNameID(CPrstContext* context, const CPrstID& id, bool persistent)
    : CIPersistentObject(context, id, table(), persistent),
      _domainId("DOMAIN_ID", CDBFieldType::dbTypeLong(), table(), this),
      _name("NAME", CDBFieldType::dbTypeString(), table(), this) {}

CPrstDomainNameID::CPrstDomainNameID(CPrstController* controller, const CPrstID& id, int)
    : CIPersistentObject(controller, id, table(), true),
      _domainId("DOMAIN_ID", CDBFieldType::dbTypeLong(), table(), this),
      _name("NAME", CDBFieldType::dbTypeString(), table(), this) {}

CPrstDomainNameID::~CPrstDomainNameID() = default;

const std::string& CPrstDomainNameID::prstClassName() {
    static const std::string name("CPrstDomainNameID");
    return name;
}

const std::string& CPrstDomainNameID::domainNameIDTable() {
    static const std::string name("qel_domain_name_id");
    return name;
}

const std::string& CPrstDomainNameID::idStatement() {
    static const std::string name("domainnameid.id");
    return name;
}

const std::string& CPrstDomainNameID::nameStatement() {
    static const std::string name("domainnameid.name");
    return name;
}

CPrstDomainNameID& CPrstDomainNameID::assign(const CPrstDomainNameID& other) {
    if (&other != this) {
        _domainId.value(other._domainId.value());
        _name.value(other.name());
    }
    return *this;
}

void CPrstDomainNameID::string(const std::string& text) {
    std::string rest = text;
    std::string name;
    const bool named = qel_text::token(rest, ':', name, '"');
    // The colon must be there and a whole decimal number after it.
    const bool hasColon = named && name.size() < text.size();
    int32_t id = 0;
    const bool signOrDigit =
        !rest.empty() && (rest[0] == '-' || (rest[0] >= '0' && rest[0] <= '9'));
    bool number = hasColon && signOrDigit && CNumberConversion::isNumber(rest, 10);
    if (number) {
        try {
            id = CNumberConversion::toLong(rest, 10);
        } catch (const CException&) {
            number = false;
        }
    }
    if (!number)
        QEL_THROW(CException, "CPrstDomainNameID::string",
                  CMessage("Cannot deserialize domain name-id from text."),
                  CMessage("Invalid format '%1'.") << text);
    setName(name);
    setDomainID(CDomainID(id));
}

std::string CPrstDomainNameID::string() const {
    return name() + ":" + std::to_string(_domainId.value());
}

CPrstDomainNameID::ObjectListPtr CPrstDomainNameID::selectByDomainID(const CDomainID& domain,
                                                                     int32_t mode, int32_t count) {
    CStringMap arguments(false);
    arguments["DOMAIN_ID"] = std::to_string(static_cast<uint32_t>(domain.id()));
    return fastSelect(idStatement(), arguments, kPrstInstanceMode, mode, count);
}

CPrstDomainNameID::ObjectListPtr CPrstDomainNameID::selectByName(const std::string& name,
                                                                 int32_t mode, int32_t count) {
    CStringMap arguments(false);
    arguments["NAME"] = name;
    return fastSelect(nameStatement(), arguments, kPrstInstanceMode, mode, count);
}

// Objects made by class prototypes have no context; theirs are made in the same session.
CPrstDomainNameID* CPrstDomainNameID::_newInstance(const CPrstID& id, bool persistent) {
    return CPrstProbe<CPrstDomainNameID>::byIdentity(*this, id, persistent);
}

CPrstDomainNameID* CPrstDomainNameID::_newInstance(bool persistent) {
    if (context() != nullptr)
        return new CPrstDomainNameID(context(), _domainId.value(), name(), persistent);
    CPrstDomainNameID* made = CPrstProbe<CPrstDomainNameID>::byIdentity(
        *this, CPrstProbe<CPrstDomainNameID>::fresh(table()), persistent);
    made->_domainId.value(_domainId.value());
    made->setName(name());
    return made;
}

template class CIPersistentObject<CPrstDomainNameID>;

} // namespace qel
