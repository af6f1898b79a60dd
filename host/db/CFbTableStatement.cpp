// host/db/CFbTableStatement.cpp
#include "host/db/CFbTableStatement.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb/CDBStatementText.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/standard/qel_text.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbResultSet.h"
#include "host/db/CFbRowLayout.h"
#include "host/db/CFbStatement.h"
#include "host/db/CFbTable.h"

#include <iterator>

namespace qel::host {

namespace {

// Turns a tag spec into a statement that can be prepared, bound and run repeatedly for one table.
// The constructor expands the template and learns which columns and arguments the "?" marks stand
// for. Then prepare must come before bind, and bind before the rows are opened. Values are found
// by name in the record or argument map and bound by position, so the order of the two name lists
// must match the marks.
std::vector<std::string> names(const std::string& list) {
    std::vector<std::string> out;
    if (!list.empty())
        qel_text::split(list, out, ',');
    return out;
}

// Id 7 gives "C7" and -7 gives "CN7", as a minus sign cannot stand in a plain SQL name. Widening
// first keeps the negation of the smallest int32_t from overflowing.
std::string cursorNameOf(int32_t id) {
    return id < 0 ? "CN" + std::to_string(-static_cast<int64_t>(id)) : "C" + std::to_string(id);
}

} // namespace

CFbTableStatement::CFbTableStatement(const CFbTable& table, const CDBTagSpec& spec,
                                     int32_t cursorId)
    : _table(table), _spec(spec), _cursorName(cursorNameOf(cursorId)) {
    std::string keyList;
    _text = CDBStatementText::expand(_spec, table.name(), _cursorName, table.types(), keyList);
    // Names before the mark are columns, names after it arguments. Without a mark, npos makes the
    // substr below take the whole list as columns.
    const size_t mark = keyList.find(CDBStatementText::kArgumentMark);
    _columns = names(keyList.substr(0, mark));
    if (mark != std::string::npos)
        _arguments = names(keyList.substr(mark + 1));
    _byKey = _spec.statement() == CDBTagNames::sqlSelectByKey() ||
             _spec.statement() == CDBTagNames::sqlSelectKey();
    _positioned = _spec.textMode() == 1 &&
                  CDBStatementText::upperCase(_text).find("WHERE CURRENT OF") != std::string::npos;
}

CFbTableStatement::~CFbTableStatement() = default;

// The prefix alone is not enough: a text whose code is Unknown counts as a tag only when it is
// exactly the unknown tag, so other bracketed text stays a value.
bool CFbTableStatement::_isTypeTag(const std::string& text) {
    return text.compare(0, CDBFieldType::dbTypePrefix().size(), CDBFieldType::dbTypePrefix()) ==
               0 &&
           (CDBFieldType(text).code() != CDBFieldType::Unknown ||
            text == CDBFieldType::dbTypeUnknown());
}

// The row layout was built from this statement's output and goes with it. Clearing the flag makes
// rows() name the cursor again on the next statement.
void CFbTableStatement::unprepare() {
    _rowLayout.reset();
    _statement.reset();
    _cursorNamed = false;
}

CFbStatement& CFbTableStatement::_prepare(CFbAttachment& attachment,
                                          CFbTransaction& transaction) {
    auto statement = attachment.prepare(transaction, _text, tag());
    // Two columns and one argument need exactly three marks. The statement is stored only after
    // this check, so a mismatch leaves the object unprepared.
    const size_t wanted = _columns.size() + _arguments.size();
    if (statement->input().count() != wanted)
        QEL_THROW(CException, "CFbTableStatement::_prepare",
                  CMessage("Cannot prepare statement '%1' of table '%2'.") << tag()
                                                                           << _table.name(),
                  CMessage("The statement takes %1 values; its spec names %2.")
                      << statement->input().count() << static_cast<uint32_t>(wanted));
    _statement = std::move(statement);
    return *_statement;
}

const CFbRowLayout& CFbTableStatement::_makeRowLayout() {
    _rowLayout = std::make_unique<CFbRowLayout>(_statement->output(), _table);
    return *_rowLayout;
}

std::unique_ptr<CFbResultSet> CFbTableStatement::open(CFbTransaction& transaction) {
    // The result set is built in place from what rows() returns, with no move or copy.
    return std::unique_ptr<CFbResultSet>(new CFbResultSet(rows(transaction)));
}

void CFbTableStatement::_nameCursor() {
    _statement->setCursorName(_cursorName);
    // Set only after the name was accepted, so that a failed call is repeated at the next open.
    _cursorNamed = true;
}

const std::string* CFbTableStatement::firstValue(const CStringMap* map, const std::string& key) {
    if (map == nullptr || map->empty())
        return nullptr;
    // The first pair holding the key exactly (a key by itself, as a look-up by key has it)
    // needs no search: no other key sorts before an equal one.
    if (map->begin()->first == key)
        return &map->begin()->second;
    // A select's few arguments, which callers name as the statement does: an exact match,
    // lengths first, spares the case-blind compares of a search. It is the first pair of its key
    // unless the pair before it holds the key too, which only a name of the same length can.
    if (!map->key_comp().caseSensitive() && map->size() <= kScannedArguments) {
        // The first pair was compared above, so the scan starts at the second and prev is always
        // valid.
        for (auto it = std::next(map->begin()); it != map->end(); ++it) {
            if (it->first.size() != key.size() || it->first != key)
                continue;
            const std::string& before = std::prev(it)->first;
            // With "name" before "NAME" in a case-blind map, a search for "NAME" stops here: the
            // two are equal to the map, so the search below returns the value of "name", the first
            // of them.
            if (before.size() != key.size() || map->key_comp()(before, key))
                return &it->second;
            break;
        }
    }
    // lower_bound may land on a greater key, so the second comparison rejects a pair that does not
    // hold the key.
    const auto it = map->lower_bound(key);
    return it != map->end() && !map->key_comp()(key, it->first) ? &it->second : nullptr;
}

[[gnu::hot]] void CFbTableStatement::_bindValue(unsigned index, const std::string& name,
                                   const std::string& value, CFbTransaction& transaction) {
    // Tested before binding, since a marker is text and would otherwise be passed on as a value.
    if (isNullMarker(value)) {
        _statement->bindNull(index);
        return;
    }
    try {
        _statement->bind(index, value, transaction);
    } catch (CException& e) {
        // Names the column and table, which the inner failure need not know, and keeps its reason.
        QEL_THROW(CException, "CFbTableStatement::_bindValue",
                  CMessage("Cannot write column '%1' of table '%2'.") << name << _table.name(),
                  e.reason());
    }
}

[[gnu::hot]] void CFbTableStatement::bind(const CDBResultClone* record, const CStringMap* arguments,
                             CFbTransaction& transaction) {
    // One index runs through both loops, because the arguments' marks follow those of the columns.
    unsigned index = 0;
    for (const std::string& column : _columns) {
        const std::string* value = firstValue(record, column);
        // A column the record lacks, or any column when there is no record, gets the unknown tag,
        // which _bindValue turns into NULL.
        _bindValue(index++, column, value != nullptr ? *value : CDBFieldType::dbTypeUnknown(),
                   transaction);
    }
    for (const std::string& argument : _arguments) {
        // The map wins over the record. Unlike a missing column, an argument found in neither
        // throws instead of binding NULL.
        const std::string* value = firstValue(arguments, argument);
        if (value == nullptr)
            value = firstValue(record, argument);
        if (value != nullptr)
            _bindValue(index++, argument, *value, transaction);
        else
            QEL_THROW(CException, "CFbTableStatement::bind",
                      CMessage("Cannot run statement '%1' of table '%2'.") << tag()
                                                                           << _table.name(),
                      CMessage("No value for argument '%1'.") << argument);
    }
}

} // namespace qel::host
