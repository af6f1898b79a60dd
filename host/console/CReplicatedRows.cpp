// host/console/CReplicatedRows.cpp
#include "host/console/CReplicatedRows.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CIPrstAttr.h"
#include "class_a/oodb_persistence/CPrstUserBase.h"
#include "class_a/prst_generic/CPrstSchemas.h"
#include "class_a/security/CDomainMemberships.h"

#include <algorithm>

namespace qel::host {

namespace {

// The columns of every secured first-class record, which the statement writes from its keys.
bool firstClassColumn(const std::string& column) {
    // statement() adds these three columns itself from :OID, :MOD_TIME and :SECURED_PK. Left among
    // the row's columns as well, they would stand twice in the INSERT, and OID and MOD_TIME would
    // be declared twice as arguments.
    return column == "OID" || column == "MOD_TIME" || column == "SECURED_REF";
}

// The Firebird type of the table's column; empty for a column the schema does not know.
std::string sqlTypeOf(const std::string& table, const std::string& column) {
    for (const CPrstTableSchema& schema : CPrstSchemas::tables()) {
        // A table kept per family has one schema entry but two names, so either family's name
        // finds it.
        const bool named = schema.perFamily()
                               ? schema.name("4") == table || schema.name("6") == table
                               : schema.name() == table;
        if (!named)
            continue;
        for (const CPrstColumnSchema& each : schema.columns())
            if (each.name() == column)
                return each.sqlType();
    }
    return std::string();
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    // The separator depends on the text so far, not on the index: PK and OID with ", " give "PK,
    // OID", and no items give an empty text.
    for (const std::string& item : items)
        text += (text.empty() ? "" : separator) + item;
    return text;
}

// The arguments every statement of the rows takes before and after the columns', with their
// Firebird and argument types.
struct Argument {
    std::string name;
    std::string sqlType;
    std::string tag;
};

} // namespace

CReplicatedRows::CReplicatedRows(const CPrstUserBase& object, const std::string& table,
                                 const CDomainMemberships& memberships)
    : _table(table) {
    // An object can have attributes stored in other tables; only those written to this table
    // count. The order met here becomes the order of the column arguments and of their
    // placeholders.
    for (const auto& [key, attribute] : object.attributes())
        if (attribute->tableName() == table && attribute->writesColumn() &&
            !firstClassColumn(attribute->columnName()))
            _columns.push_back({attribute->columnName(), attribute->typeTag(),
                                sqlTypeOf(table, attribute->columnName())});
    // The order of the memberships is kept, because a domain's position is later stored as its
    // link's DEST_SEQ_KEY.
    for (const CDomainID& domain : memberships)
        _domains.push_back(domain);
}

std::vector<std::string> CReplicatedRows::domainArguments() const {
    std::vector<std::string> names;
    // The id makes the argument name, so id 0 gives DOMAIN_0. The same id twice would give two
    // arguments of one name, so each domain may stand here only once.
    for (const CDomainID& domain : _domains)
        names.push_back("DOMAIN_" + std::to_string(domain.id()));
    return names;
}

bool CReplicatedRows::has(const std::string& column) const {
    // The comparison is exact, case included. The columns the constructor leaves out are not
    // found: has("OID") is false.
    return std::any_of(_columns.begin(), _columns.end(),
                       [&](const Column& each) { return each.name == column; });
}

// Narrows the attribute's type to one of four argument types: time stamps stay as they are,
// booleans and signed integers go as Int32, unsigned ones as UInt32, and whatever is left goes as
// a string.
const std::string& CReplicatedRows::argumentTag(const std::string& columnTag) {
    using T = CDBFieldType;
    if (columnTag == T::dbTypeTimeStamp())
        return T::dbTypeTimeStamp();
    if (columnTag == T::dbTypeBool() || columnTag == T::dbTypeLong() ||
        columnTag == T::dbTypeInt32() || columnTag == T::dbTypeShort())
        return T::dbTypeInt32();
    if (columnTag == T::dbTypeUInt32() || columnTag == T::dbTypeULong() ||
        columnTag == T::dbTypeUShort())
        return T::dbTypeUInt32();
    return T::dbTypeString();
}

namespace {

std::vector<Argument> argumentsOf(const CReplicatedRows& rows) {
    using T = CDBFieldType;
    std::vector<Argument> arguments = {{"PK", "INTEGER", T::dbTypeInt32()},
                                       {"OID", "INTEGER", T::dbTypeInt32()},
                                       {"MOD_TIME", "BIGINT", T::dbTypeTimeStamp()},
                                       {"SECURED_PK", "INTEGER", T::dbTypeInt32()},
                                       {"MSHIPS_PK", "INTEGER", T::dbTypeInt32()}};
    // Two loops put all entry keys before all link keys: domains 0 and 1 give DOMAIN_0_PK,
    // DOMAIN_1_PK, DOMAIN_0_LINK_PK, DOMAIN_1_LINK_PK.
    for (const std::string& domain : rows.domainArguments())
        arguments.push_back({domain + "_PK", "INTEGER", T::dbTypeInt32()});
    for (const std::string& domain : rows.domainArguments())
        arguments.push_back({domain + "_LINK_PK", "INTEGER", T::dbTypeInt32()});
    return arguments;
}

// These are declared even when no change is kept, so one statement text serves both cases and KEEP
// decides at run time.
std::vector<Argument> keptArguments() {
    using T = CDBFieldType;
    return {{"KEEP", "SMALLINT", T::dbTypeInt32()},
            {"RCLASS", "VARCHAR(64)", T::dbTypeString()},
            {"FAMILY", "SMALLINT", T::dbTypeInt32()},
            {"QTEXT", "VARCHAR(1024)", T::dbTypeString()},
            {"SERVER", "INTEGER", T::dbTypeInt32()}};
}

} // namespace

// Must list the same three groups in the same order as statement(), whose names it repeats without
// building the text.
std::string CReplicatedRows::argumentNames() const {
    std::vector<std::string> names;
    for (const Argument& argument : argumentsOf(*this))
        names.push_back(argument.name);
    for (const Column& column : _columns)
        names.push_back(column.name);
    for (const Argument& argument : keptArguments())
        names.push_back(argument.name);
    return joined(names, ",");
}

CDBTagSpec CReplicatedRows::statement(const std::string& name, int32_t cursor) const {
    std::vector<Argument> arguments = argumentsOf(*this);
    for (const Column& column : _columns)
        arguments.push_back({column.name, column.sqlType, argumentTag(column.tag)});
    for (const Argument& argument : keptArguments())
        arguments.push_back(argument);
    std::vector<std::string> declared;
    std::vector<std::string> names;
    std::vector<std::string> tags;
    // The three lists grow together: the n-th "?" takes the value of the n-th name and has the
    // n-th tag. A declaration reads like "OID INTEGER = ?", so a column without a known Firebird
    // type would be declared by its name alone.
    for (const Argument& argument : arguments) {
        declared.push_back(argument.name + " " + argument.sqlType + " = ?");
        names.push_back(argument.name);
        tags.push_back(argument.tag);
    }
    // The rows in the order the object's commit writes them: its memberships' record, each
    // domain's entry naming the row, the links to them, the secured object, the row itself.
    std::string text = "EXECUTE BLOCK (" + joined(declared, ", ") +
                       ") AS BEGIN INSERT INTO qel_domain_mships (PK, DOM_LIST) VALUES "
                       "(:MSHIPS_PK, -1); ";
    const std::vector<std::string> domains = domainArguments();
    for (size_t i = 0; i < _domains.size(); ++i) {
        // The domain's id and type and the table's name are written into the text as literals,
        // only the keys being arguments. The statement therefore fits just this set of domains;
        // another set needs a statement of its own.
        const std::string id = std::to_string(_domains[i].id());
        text += "INSERT INTO qel_domain_id (PK, DOMAIN_ID, SRC_PK, SRC_TABLE, DOMAIN_TYPE) "
                "VALUES (:" + domains[i] + "_PK, " + id + ", :PK, '" + id + "_" + _table +
                "', " + std::to_string(_domains[i].type()) + "); ";
    }
    for (size_t i = 0; i < _domains.size(); ++i)
        text += "INSERT INTO qel_domain_mships_links (PK, SRC_ATTR_REF, SRC_ATTR_REF_CL, "
                "SRC_ATTR_NAME, DEST_ATTR_REF, DEST_ATTR_REF_CL, DEST_ATTR_NAME, DEST_SEQ_KEY, "
                "DEST_EXT_SEQ_KEY, DEST_NAME_KEY) VALUES (:" + domains[i] + "_LINK_PK, "
                ":MSHIPS_PK, 'CPrstDomainMemberships[simple]', 'DOM_LIST', :" + domains[i] +
                "_PK, 'CPrstDomainID[simple]', 'NO BILINK', " + std::to_string(i) +
                ", NULL, 'undefined'); ";
    text += "INSERT INTO qel_secured_object (PK, DOM_MEMBERSHIPS_REF, DOM_MEMBERSHIPS_REF_CL) "
            "VALUES (:SECURED_PK, :MSHIPS_PK, 'CPrstDomainMemberships[simple]'); ";
    // Columns and values are parallel lists, so an addition to one needs its partner at the same
    // place in the other.
    std::vector<std::string> columns = {"PK", "OID", "MOD_TIME", "SECURED_REF", "SECURED_REF_CL"};
    std::vector<std::string> values = {":PK", ":OID", ":MOD_TIME", ":SECURED_PK",
                                       "'CPrstSecuredObjectImpl[simple]'"};
    for (const Column& column : _columns) {
        columns.push_back(column.name);
        // A column's argument has the column's own name, so a column may not share a name with a
        // fixed argument such as FAMILY or SERVER.
        values.push_back(":" + column.name);
    }
    // The row's table stays the mark <<TABLE>> in this text. With KEEP = 1 the change is recorded
    // under the row's own MOD_TIME; MATCHING makes it replace an entry of the same class, family
    // and query, so a remembered deletion turns into DELETED 0.
    text += "INSERT INTO <<TABLE>> (" + joined(columns, ", ") + ") VALUES (" +
            joined(values, ", ") +
            "); IF (KEEP = 1) THEN UPDATE OR INSERT INTO qel_sync_changes (PK, RCLASS, FAMILY, "
            "QTEXT, CHANGE_TIME, SERVER, DELETED) VALUES (NEXT VALUE FOR qel_sync_changes, "
            ":RCLASS, :FAMILY, :QTEXT, :MOD_TIME, :SERVER, 0) MATCHING (RCLASS, FAMILY, QTEXT); "
            "END";
    CDBTagSpec spec;
    spec.setTag(name);
    spec.setStatementKind(2);
    spec.setTextMode(3);
    spec.setAccessKind(4);
    // Names and types are joined by a bare comma, and the names equal what argumentNames()
    // returns, so the two can be compared as text.
    spec.setArgNames(joined(names, ","));
    spec.setArgTypes(joined(tags, ","));
    spec.setStatement(text);
    spec.setCursorNumber(cursor);
    return spec;
}

} // namespace qel::host
