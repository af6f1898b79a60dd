// host/db/CFbTableStatement.h
#pragma once
#include "class_a/oodb/CDBTagSpec.h"
#include "class_a/standard/CStringMap.h"
#include "host/db/CFbResultSet.h"
#include "host/db/CFbStatement.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace qel {
class CDBResultClone;
} // namespace qel

namespace qel::host {

class CFbAttachment;
class CFbRowLayout;
class CFbTable;
class CFbTransaction;

/// One tag spec of one table as the facade runs it: the template expanded for the table's
/// columns, the columns and arguments its "?" stand for, in order, and its prepared statement.
/// A positioned statement ("WHERE CURRENT OF") is kept unprepared until its cursor is open,
/// since the engine refuses to prepare it before.
class CFbTableStatement {
public:
    /// The cursor id names the cursor that text mode 0 declares and text mode 1 refers to.
    CFbTableStatement(const CFbTable& table, const CDBTagSpec& spec, int32_t cursorId);
    ~CFbTableStatement();
    CFbTableStatement(const CFbTableStatement&) = delete;
    CFbTableStatement& operator=(const CFbTableStatement&) = delete;

    const std::string& tag() const { return _spec.tag(); }
    const std::string& text() const { return _text; }
    const std::string& cursorName() const { return _cursorName; }
    bool isPositioned() const { return _positioned; }
    /// The statement declares the cursor that positioned statements name (text mode 0).
    bool declaresCursor() const { return _spec.textMode() == 0; }
    /// The statement selects by primary key, so that it finds one row at most.
    bool isByKey() const { return _byKey; }
    bool isPrepared() const { return _statement != nullptr; }
    const std::vector<std::string>& arguments() const { return _arguments; }

    /// Prepares the statement unless it is; checks that its "?" match its columns and
    /// arguments.
    CFbStatement& prepare(CFbAttachment& attachment, CFbTransaction& transaction) {
        if (_statement != nullptr) [[likely]]
            return *_statement;
        return _prepare(attachment, transaction);
    }
    /// Binds the record's values to the bound columns, then each argument from the map or,
    /// when the map lacks it, from the record. A null marker binds NULL.
    void bind(const CDBResultClone* record, const CStringMap* arguments,
              CFbTransaction& transaction);
    /// bind() without a record, inline for a statement whose one mark is an argument that the
    /// map's first pair holds as a key-like text: a look-up by key.
    void bindArguments(const CStringMap& arguments, CFbTransaction& transaction) {
        if (_columns.empty() && _arguments.size() == 1 && !arguments.empty()) {
            const auto& first = *arguments.begin();
            if (first.first == _arguments.front() &&
                _statement->input().setPlainInteger(0, first.second))
                return;
        }
        bind(nullptr, &arguments, transaction);
    }
    CFbStatement& statement() { return *_statement; }
    /// Lets go of the prepared statement (its attachment is gone); prepare makes it again.
    void unprepare();
    /// Opens the prepared select; one that declares a cursor for positioned statements (text
    /// mode 0) gives its cursor its name first, so that names only meet while open.
    std::unique_ptr<CFbResultSet> open(CFbTransaction& transaction);
    /// The same cursor held by the caller, without an allocation.
    CFbResultSet rows(CFbTransaction& transaction) {
        if (_spec.textMode() == 0 && !_cursorNamed) [[unlikely]]
            _nameCursor();
        return _statement->rows(transaction);
    }
    /// How the prepared statement's rows become records.
    const CFbRowLayout& rowLayout() {
        if (_rowLayout != nullptr) [[likely]]
            return *_rowLayout;
        return _makeRowLayout();
    }

    /// The first value of the key in the map's own key order, or null.
    static const std::string* firstValue(const CStringMap* map, const std::string& key);
    /// Argument maps up to this size are searched for an exact name before their key order.
    static constexpr size_t kScannedArguments = 8;

    /// A type tag in place of a value.
    static bool isNullMarker(const std::string& text) {
        // Most values are no tag: their first byte says so.
        return !text.empty() && text.front() == '[' && _isTypeTag(text);
    }

private:
    CFbStatement& _prepare(CFbAttachment& attachment, CFbTransaction& transaction);
    void _nameCursor();
    const CFbRowLayout& _makeRowLayout();
    /// A text that starts with "[": whether it names a type.
    static bool _isTypeTag(const std::string& text);
    void _bindValue(unsigned index, const std::string& name, const std::string& value,
                    CFbTransaction& transaction);

    const CFbTable& _table;
    CDBTagSpec _spec;
    std::string _cursorName;
    std::string _text;
    std::vector<std::string> _columns;
    std::vector<std::string> _arguments;
    bool _positioned = false;
    bool _byKey = false;
    bool _cursorNamed = false;
    std::unique_ptr<CFbStatement> _statement;
    std::unique_ptr<CFbRowLayout> _rowLayout;
};

} // namespace qel::host
