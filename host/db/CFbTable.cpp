// host/db/CFbTable.cpp
#include "host/db/CFbTable.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBTagNames.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbResultSet.h"
#include "host/db/CFbStatement.h"
#include "host/db/CFbTablePrototype.h"
#include "host/db/CFbTransaction.h"

#include <ibase.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace qel::host {

namespace {

// Reads one table's layout and keeps it in memory. The constructor checks the name, prepares a
// select of all columns without running it, and derives a type tag for each column from the
// statement's output. It then fetches the foreign keys and builds the row for new records and the
// two prototypes, which read the name, types and keys gathered before them. tagOf serves result
// columns and tries the function names here before the SQL type.
const std::map<std::string, const std::string*>& functionTypes() {
    static const std::map<std::string, const std::string*> types = {
        {CDBTagNames::max(), &CDBFieldType::dbTypeAnyNumeric()},
        {CDBTagNames::min(), &CDBFieldType::dbTypeAnyNumeric()},
        {CDBTagNames::avg(), &CDBFieldType::dbTypeAnyNumeric()},
        {CDBTagNames::count(), &CDBFieldType::dbTypeNumeric()},
        {CDBTagNames::sum(), &CDBFieldType::dbTypeAny()},
        {CDBTagNames::utcTime(), &CDBFieldType::dbTypeNumeric()},
        {CDBTagNames::genId(), &CDBFieldType::dbTypeInt64()},
        {CDBTagNames::startValue(), &CDBFieldType::dbTypeLong()},
    };
    return types;
}

// The scale decides for the integer types: SQL_LONG with scale 0 is a long, but with scale -2,
// where a stored 1234 means 12.34, it is a numeric.
const std::string& sqlTypeTag(unsigned type, int scale, int subType) {
    switch (type) {
    case SQL_SHORT:
        return scale == 0 ? CDBFieldType::dbTypeShort() : CDBFieldType::dbTypeNumeric();
    case SQL_LONG:
        return scale == 0 ? CDBFieldType::dbTypeLong() : CDBFieldType::dbTypeNumeric();
    case SQL_INT64:
        return scale == 0 ? CDBFieldType::dbTypeInt64() : CDBFieldType::dbTypeNumeric();
    case SQL_FLOAT:
        return CDBFieldType::dbTypeFloat();
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return CDBFieldType::dbTypeDouble();
    case SQL_TEXT:
    case SQL_VARYING:
        return CDBFieldType::dbTypeString();
    case SQL_BLOB:
        // Firebird marks text blobs with subtype 1; every other subtype is handled as binary.
        return subType == 1 ? CDBFieldType::dbTypeTextBlob() : CDBFieldType::dbTypeBinaryBlob();
    case SQL_TIMESTAMP:
        return CDBFieldType::dbTypeTimeStamp();
    case SQL_TYPE_DATE:
        return CDBFieldType::dbTypeDate();
    case SQL_TYPE_TIME:
        return CDBFieldType::dbTypeTime();
    case SQL_BOOLEAN:
        return CDBFieldType::dbTypeBool();
    default:
        return CDBFieldType::dbTypeUnknown();
    }
}

} // namespace

// The constructor puts the name straight into its SQL, so quotes, blanks and punctuation must not
// pass: "A$1" is a name, "1A", "_A" and "A B" are not.
bool CFbTable::isName(const std::string& text) {
    // The cast matters: isalpha is undefined for a negative char, which a byte above 127 may be.
    if (text.empty() || text.size() > 63 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (const char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$')
            return false;
    return true;
}

const std::string& CFbTable::tagOf(const CFbMessage::Column& column) {
    const auto& functions = functionTypes();
    // The look-up is exact and comes first, so a column with a function's name gets that
    // function's tag whatever its SQL type.
    if (const auto it = functions.find(column.name); it != functions.end())
        return *it->second;
    return sqlTypeTag(column.declaredType, column.declaredScale, column.subType);
}

CFbTable::CFbTable(CFbAttachment& attachment, CFbTransaction& transaction,
                   const std::string& name)
    : _name(name) {
    if (!isName(name))
        QEL_THROW(CException, "CFbTable::CFbTable",
                  CMessage("Cannot use '%1' as a table name.") << name,
                  CMessage("A table name is a letter followed by letters, digits, '_' and '$'."));
    // The name is checked above; a table the database lacks fails to prepare.
    auto layout = attachment.prepare(transaction, "SELECT * FROM " + name, name);
    // This refers into the prepared statement, so layout has to outlive the loop.
    const CFbMessage& columns = layout->output();
    for (unsigned i = 0; i < columns.count(); ++i) {
        // The SQL type is asked directly, not through tagOf, so a stored column that shares a
        // function's name keeps the tag of its own type.
        const std::string& tag = sqlTypeTag(columns.column(i).declaredType,
                                            columns.column(i).declaredScale,
                                            columns.column(i).subType);
        _columns.push_back({columns.column(i).name, tag});
        _types[columns.column(i).name] = tag;
    }
    // UPPER on both sides finds the keys whatever the case of the name passed in.
    auto keys = attachment.prepare(
        transaction,
        "SELECT SRC_FIELD, DEST_TABLE, DEST_FIELD, CLASS_LEVEL FROM QEL_FOREIGN_KEYS "
        "WHERE UPPER(SRC_TABLE) = UPPER(?) ORDER BY SRC_FIELD",
        "foreign keys");
    keys->bind(0, name, transaction);
    auto rows = keys->open(transaction);
    while (rows->fetch()) {
        // Every fetch fills the same output message, so the texts are taken out before the next
        // one. Any CLASS_LEVEL other than "0" counts as set.
        CFbMessage& row = keys->output();
        ForeignKey key{row.text(0, attachment, transaction), row.text(1, attachment, transaction),
                       row.text(2, attachment, transaction),
                       row.text(3, attachment, transaction) != "0"};
        _foreignKeys.push_back(key);
    }
    // The tag itself is the null marker, so a string column starts as its string tag, while the
    // primary key starts as "0".
    for (const Column& column : _columns)
        _newRow.emplace_back(column.name, column.name == CDBTagNames::pk() ? "0" : column.tag);
    std::sort(_newRow.begin(), _newRow.end());
    // The prototypes keep a reference to this table and copy its types and keys, so they come
    // last.
    _prototype = std::make_unique<CFbTablePrototype>(*this, false);
    _transientPrototype = std::make_unique<CFbTablePrototype>(*this, true);
}

// Defined here because the unique_ptr members need the complete CFbTablePrototype to delete it.
CFbTable::~CFbTable() = default;

CFbTablePrototype& CFbTable::prototype(bool transient) const {
    return transient ? *_transientPrototype : *_prototype;
}

} // namespace qel::host
