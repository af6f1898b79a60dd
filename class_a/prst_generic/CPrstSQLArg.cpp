// class_a/prst_generic/CPrstSQLArg.cpp
#include "class_a/prst_generic/CPrstSQLArg.h"
#include "class_a/oodb_persistence/CIPersistentObject.inl"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstFormat.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/CStringMap.h"

namespace qel {

namespace {
// Implements the stored argument record of an SQL query: a name and a type that is checked before
// it is kept. The public constructors all pass through one private constructor that builds the two
// columns, and string(text) routes the type through setTypeName, so text and direct calls meet the
// same check.
const std::string& table() {
    return CPrstSQLArg::argTable();
}
} // namespace

// The in_place tag keeps this template from competing with the public constructors; what follows
// the tag goes to the base unchanged. It can be defined here because its callers are in this unit.
template <class... BASE_ARGS>
CPrstSQLArg::CPrstSQLArg(std::in_place_t, BASE_ARGS&&... base)
    : CIPersistentObject(std::forward<BASE_ARGS>(base)...),
      _name("NAME", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _type("ARG_TYPE", CDBFieldType::dbTypeString(), table(), std::string(), this) {}

CPrstSQLArg::CPrstSQLArg(CPrstContext* context, bool persistent)
    : CPrstSQLArg(std::in_place, context, prstClassName(), false, table(), table(), persistent) {}

CPrstSQLArg::CPrstSQLArg(CPrstContext* context, const CPrstID& id, bool persistent)
    : CPrstSQLArg(std::in_place, context, id, table(), persistent) {}

CPrstSQLArg::CPrstSQLArg(CPrstController* controller, const CPrstID& id, int)
    : CPrstSQLArg(std::in_place, controller, id, table(), true) {}

CPrstSQLArg::~CPrstSQLArg() = default;

const std::string& CPrstSQLArg::prstClassName() {
    static const std::string name("CPrstSQLArg");
    return name;
}

const std::string& CPrstSQLArg::argTable() {
    static const std::string name("qel_sql_arg");
    return name;
}

const std::string& CPrstSQLArg::nameTag() {
    static const std::string name("query.arg_name");
    return name;
}

void CPrstSQLArg::setTypeName(const std::string& type) {
    // Without a controller the format gets a null master controller, instead of the null
    // controller being dereferenced.
    CPrstFormat(controller() == nullptr ? nullptr : controller()->masterController())
        .validateType(type);
    _type.value(type);
}

void CPrstSQLArg::string(const std::string& text) {
    const CStringMap map(text);
    setName(map.getOr("name", std::string()));
    // An absent type is checked as an empty text. The name is already set when a type is refused.
    setTypeName(map.getOr("type", std::string()));
}

std::string CPrstSQLArg::string() const {
    CStringMap map;
    map.set("name", name());
    map.set("type", typeName());
    return map.string();
}

// The new record takes over the instance mode of this one, which the overload without an id does
// not do. The caller receives a raw pointer from new.
CPrstSQLArg* CPrstSQLArg::_newInstance(const CPrstID& id, bool persistent) {
    auto* made = new CPrstSQLArg(context(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstSQLArg* CPrstSQLArg::_newInstance(bool persistent) {
    return new CPrstSQLArg(context(), persistent);
}

CPrstSQLArg::ObjectListPtr CPrstSQLArg::selectByName(const std::string& name, int32_t mode,
                                                     int32_t count) {
    CStringMap arguments(false);
    arguments["NAME"] = name;
    return fastSelect(nameTag(), arguments, kPrstInstanceMode, mode, count);
}

template class CIPersistentObject<CPrstSQLArg>;

} // namespace qel
