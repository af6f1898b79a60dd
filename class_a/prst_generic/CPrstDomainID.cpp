// class_a/prst_generic/CPrstDomainID.cpp
#include "class_a/prst_generic/CPrstDomainID.h"
#include "class_a/oodb_persistence/CIPersistentObject.inl"

#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstProbe.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/standard/CStringMap.h"

namespace qel {

namespace {
// Stores one domain entry of an owning record as a row whose source text joins the domain id and
// the owner's table name. The constructors either bind the columns to an existing row or fill them
// for a new one, and the setters then write column by column. Setting the domain id does not
// recompose the source text, so the id has to be set before setSourceTable. matchesSource compares
// against a freshly composed text and so shows when the two have drifted apart.
const std::string& table() {
    return CPrstDomainID::domainIDTable();
}
} // namespace

// A stored record's columns load from its row.
template <class... BASE_ARGS>
CPrstDomainID::CPrstDomainID(std::in_place_t, BASE_ARGS&&... base)
    : CIPersistentObject(std::forward<BASE_ARGS>(base)...),
      _domainId("DOMAIN_ID", CDBFieldType::dbTypeLong(), table(), this),
      _srcPk("SRC_PK", CDBFieldType::dbTypeLong(), table(), this),
      _srcTable("SRC_TABLE", CDBFieldType::dbTypeString(), table(), this),
      _domainType("DOMAIN_TYPE", CDBFieldType::dbTypeInt32(), table(), this) {}

CPrstDomainID::CPrstDomainID(CPrstContext* context, const CPrstID& id, bool persistent)
    : CPrstDomainID(std::in_place, context, id, table(), persistent) {}

// SRC_TABLE starts empty and is filled in the body, because composing it reads the domain id
// column. Domain 7 with table "qel_x" stores "7_qel_x".
CPrstDomainID::CPrstDomainID(CPrstContext* context, int32_t domainId, int32_t srcPk,
                             const std::string& sourceTable, bool persistent)
    : CIPersistentObject(context, prstClassName(), false, table(), table(), persistent),
      _domainId("DOMAIN_ID", CDBFieldType::dbTypeLong(), table(), int32_t(domainId), this),
      _srcPk("SRC_PK", CDBFieldType::dbTypeLong(), table(), int32_t(srcPk), this),
      _srcTable("SRC_TABLE", CDBFieldType::dbTypeString(), table(), std::string(""), this),
      _domainType("DOMAIN_TYPE", CDBFieldType::dbTypeInt32(), table(), int32_t(0), this) {
    setSourceTable(sourceTable);
}

CPrstDomainID::CPrstDomainID(CPrstContext* context, int32_t domainId,
                             const std::string& sourceTable, bool persistent)
    : CPrstDomainID(context, domainId, 0, sourceTable, persistent) {}

// The unnamed int only selects this overload. The record is always made persistent.
CPrstDomainID::CPrstDomainID(CPrstController* controller, const CPrstID& id, int)
    : CPrstDomainID(std::in_place, controller, id, table(), true) {}

CPrstDomainID::~CPrstDomainID() = default;

const std::string& CPrstDomainID::prstClassName() {
    static const std::string name("CPrstDomainID");
    return name;
}

const std::string& CPrstDomainID::objectTypeName() {
    static const std::string name("domain_id");
    return name;
}

const std::string& CPrstDomainID::domainIDTable() {
    static const std::string name("qel_domain_id");
    return name;
}

const std::string& CPrstDomainID::idStatement() {
    static const std::string name("domainid.id");
    return name;
}

// SRC_TABLE is copied as composed, not built again; its prefix stays right because the domain id
// is copied too. Going through setSourceTable would also replace the plain name.
CPrstDomainID& CPrstDomainID::assign(const CPrstDomainID& other) {
    if (&other == this)
        return *this;
    setDomainId(other.domainId());
    setSrcPk(other.srcPk());
    _srcTable.value(other.srcTable());
    return *this;
}

// The cast keeps a negative id from putting a minus sign in the text: -1 with "qel_x" gives
// "4294967295_qel_x".
std::string CPrstDomainID::_composeSrcTable(int32_t domainId, const std::string& table) {
    return std::to_string(static_cast<uint32_t>(domainId)) + "_" + table;
}

// The plain name is held in memory only and has no column, so a record loaded from a row has it
// empty until this is called.
void CPrstDomainID::setSourceTable(const std::string& sourceTable) {
    _sourceTableName = sourceTable;
    _srcTable.value(_composeSrcTable(domainId(), sourceTable));
}

// The text is composed with the current id, so after a bare setDomainId this answers false and
// callers know to stamp the source again.
bool CPrstDomainID::matchesSource(int32_t key, const std::string& sourceTable) const {
    return srcTable() == _composeSrcTable(domainId(), sourceTable) && srcPk() == key;
}

void CPrstDomainID::string(const std::string& text) {
    // The domain's own reading, with its id and type landing in the columns.
    struct Target : CDomainID {
        explicit Target(CPrstDomainID& record) : record(record) {}
        void setId(int32_t id) override { record.setDomainId(id); }
        void setType(int32_t type) override { record.setDomainType(type); }
        CPrstDomainID& record;
    };
    Target target(*this);
    target.readRecord(text);
}

CPrstDomainID::ObjectListPtr CPrstDomainID::selectByDomainID(const CDomainID& domain, int32_t mode,
                                                             int32_t count) {
    CStringMap arguments(false);
    // The id goes out as unsigned decimal, the same rendering the composed source text uses.
    arguments["DOMAIN_ID"] = std::to_string(static_cast<uint32_t>(domain.id()));
    return fastSelect(idStatement(), arguments, kPrstInstanceMode, mode, count);
}

// The new record starts with source key 0, from the constructor without a key; the caller sets the
// owner's key.
CPrstDomainID* CPrstDomainID::newDomainID(int32_t domainId) {
    return CPrstUserClassFactory<CPrstDomainID>(dbSession())
        .createNew(userClassName(), id().simpleID().prototype(), 0,
                   new CPrstDomainID(context(), domainId, _sourceTableName, true));
}

void CPrstDomainID::fillDomainSet(std::set<CDomainID>& domains, const std::vector<int32_t>& ids,
                                  int32_t type) {
    // Earlier contents are dropped even when ids is empty, and repeated ids collapse into one
    // entry.
    domains.clear();
    for (const int32_t id : ids)
        domains.insert(CDomainID(id, type));
}

// Objects made by class prototypes have no context; theirs are made in the same session.
CPrstDomainID* CPrstDomainID::_newInstance(const CPrstID& id, bool persistent) {
    return CPrstProbe<CPrstDomainID>::byIdentity(*this, id, persistent);
}

// Both branches end in the same state: this record's domain id, key -1, type 0 and an empty table
// name, which for domain 7 composes to "7_". Without a context the values are set one by one, the
// id before the table.
CPrstDomainID* CPrstDomainID::_newInstance(bool persistent) {
    if (context() != nullptr)
        return new CPrstDomainID(context(), domainId(), -1, std::string(), persistent);
    CPrstDomainID* made = CPrstProbe<CPrstDomainID>::byIdentity(
        *this, CPrstProbe<CPrstDomainID>::fresh(table()), persistent);
    made->setDomainId(domainId());
    made->setSrcPk(-1);
    made->setSourceTable(std::string());
    made->setDomainType(0);
    return made;
}

template class CIPersistentObject<CPrstDomainID>;

} // namespace qel
