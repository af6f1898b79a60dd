// class_a/prst_generic/CPrstSQLTarget.cpp
#include "class_a/prst_generic/CPrstSQLTarget.h"
#include "class_a/oodb_persistence/CIPersistentObject.inl"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/CStringMap.h"

namespace qel {

namespace {
// Stores the name of one query target in a single NAME column and converts it to and from
// key/value text. The three public constructors delegate to the private in_place one, which builds
// the base from the arguments it receives and then binds the column to this record. Both string()
// methods go through CStringMap, and selectByName() hands its tag and argument to fastSelect().
const std::string& table() {
    return CPrstSQLTarget::targetTable();
}
} // namespace

template <class... BASE_ARGS>
CPrstSQLTarget::CPrstSQLTarget(std::in_place_t, BASE_ARGS&&... base)
    : CIPersistentObject(std::forward<BASE_ARGS>(base)...),
      _name("NAME", CDBFieldType::dbTypeString(), table(), std::string(), this) {}

CPrstSQLTarget::CPrstSQLTarget(CPrstContext* context, bool persistent)
    : CPrstSQLTarget(std::in_place, context, prstClassName(), false, table(), table(), persistent) {
}

CPrstSQLTarget::CPrstSQLTarget(CPrstContext* context, const CPrstID& id, bool persistent)
    : CPrstSQLTarget(std::in_place, context, id, table(), persistent) {}

// The unnamed int only selects this overload; records made this way are constructed as persistent.
CPrstSQLTarget::CPrstSQLTarget(CPrstController* controller, const CPrstID& id, int)
    : CPrstSQLTarget(std::in_place, controller, id, table(), true) {}

CPrstSQLTarget::~CPrstSQLTarget() = default;

const std::string& CPrstSQLTarget::prstClassName() {
    static const std::string name("CPrstSQLTarget");
    return name;
}

const std::string& CPrstSQLTarget::targetTable() {
    static const std::string name("qel_sql_target");
    return name;
}

const std::string& CPrstSQLTarget::nameTag() {
    static const std::string name("query.target_name");
    return name;
}

void CPrstSQLTarget::string(const std::string& text) {
    const CStringMap map(text);
    setName(map.getOr("name", std::string()));
}

std::string CPrstSQLTarget::string() const {
    CStringMap map;
    map.set("name", name());
    return map.string();
}

// Carries this object's instance mode over to the new record, whereas the overload without an id
// leaves the mode as the constructor set it.
CPrstSQLTarget* CPrstSQLTarget::_newInstance(const CPrstID& id, bool persistent) {
    auto* made = new CPrstSQLTarget(context(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstSQLTarget* CPrstSQLTarget::_newInstance(bool persistent) {
    return new CPrstSQLTarget(context(), persistent);
}

CPrstSQLTarget::ObjectListPtr CPrstSQLTarget::selectByName(const std::string& name, int32_t mode,
                                                     int32_t count) {
    CStringMap arguments(false);
    // The argument key is the upper-case column name, not the lower-case "name" of the text form.
    arguments["NAME"] = name;
    return fastSelect(nameTag(), arguments, kPrstInstanceMode, mode, count);
}

template class CIPersistentObject<CPrstSQLTarget>;

} // namespace qel
