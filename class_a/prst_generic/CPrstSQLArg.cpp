// class_a/prst_generic/CPrstSQLArg.cpp
#include "class_a/prst_generic/CPrstSQLArg.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstFormat.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/CStringMap.h"

namespace qel {

namespace {
const std::string& table() {
    return CPrstSQLArg::argTable();
}
} // namespace

#define QEL_SQL_ARG_ATTRIBUTES                                                                     \
    _name("NAME", CDBFieldType::dbTypeString(), table(), std::string(), this),                     \
        _type("ARG_TYPE", CDBFieldType::dbTypeString(), table(), std::string(), this)

CPrstSQLArg::CPrstSQLArg(CPrstContext* context, bool persistent)
    : CIPersistentObject(context, prstClassName(), false, table(), table(), persistent),
      QEL_SQL_ARG_ATTRIBUTES {}

CPrstSQLArg::CPrstSQLArg(CPrstContext* context, const CPrstID& id, bool persistent)
    : CIPersistentObject(context, id, table(), persistent), QEL_SQL_ARG_ATTRIBUTES {}

CPrstSQLArg::CPrstSQLArg(CPrstController* controller, const CPrstID& id, int)
    : CIPersistentObject(controller, id, table(), true), QEL_SQL_ARG_ATTRIBUTES {}

#undef QEL_SQL_ARG_ATTRIBUTES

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
    CPrstFormat(controller() == nullptr ? nullptr : controller()->masterController())
        .validateType(type);
    _type.value(type);
}

void CPrstSQLArg::string(const std::string& text) {
    const CStringMap map(text);
    setName(map.getOr("name", std::string()));
    setTypeName(map.getOr("type", std::string()));
}

std::string CPrstSQLArg::string() const {
    CStringMap map;
    map.set("name", name());
    map.set("type", typeName());
    return map.string();
}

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

} // namespace qel
