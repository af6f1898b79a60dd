// class_a/oodb/CDBTagSpec.h
#pragma once
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace qel {

/// One statement of a table as the table interface precompiles it: SQL text (with placeholders),
/// argument names and type tags paired by position, its tag, cursor number, three mode values,
/// the table's sequence number and, for generated statements, the generator's adapter info.
class CDBTagSpec {
public:
    /// "placeholder_templ" and one entry per adapter part ("alias.column") with its pairs.
    using AdapterInfo = std::map<std::string, CStringMap>;

    CDBTagSpec() = default;
    /// A deep copy, adapter info included.
    CDBTagSpec(const CDBTagSpec& other);
    /// Copies first, then exchanges, so that a failed copy leaves this spec unchanged.
    CDBTagSpec& operator=(const CDBTagSpec& other);
    virtual ~CDBTagSpec();

    void swap(CDBTagSpec& other) noexcept;

    /// The spec of a standard statement row, for the table of the sequence number.
    static CDBTagSpec standard(const CDBTagNames::StandardTag& row, int32_t tableSeqNr = -1);

    const std::string& statement() const { return _statement; }
    void setStatement(const std::string& statement) { _statement = statement; }
    /// Comma-separated; "NO_KEY_DEFINED" declares no argument.
    const std::string& argNames() const { return _argNames; }
    void setArgNames(const std::string& names) { _argNames = names; }
    /// Comma-separated type tags.
    const std::string& argTypes() const { return _argTypes; }
    void setArgTypes(const std::string& types) { _argTypes = types; }
    /// Empty while no statement is held.
    const std::string& tag() const { return _tag; }
    void setTag(const std::string& tag) { _tag = tag; }
    /// -1 lets the table interface assign one.
    int32_t cursorNumber() const { return _cursorNumber; }
    void setCursorNumber(int32_t number) { _cursorNumber = number; }
    /// 0 appends the field names, 1 the statement's suffix, others nothing.
    int32_t textMode() const { return _textMode; }
    void setTextMode(int32_t mode) { _textMode = mode; }
    /// Chooses the table interface's field map: 0 and 3 the first, others the second.
    int32_t statementKind() const { return _statementKind; }
    void setStatementKind(int32_t kind) { _statementKind = kind; }
    /// Handed to the table interface's internal transaction.
    int32_t accessKind() const { return _accessKind; }
    void setAccessKind(int32_t kind) { _accessKind = kind; }
    /// -1 for none.
    int32_t tableSeqNr() const { return _tableSeqNr; }
    void setTableSeqNr(int32_t number) { _tableSeqNr = number; }
    /// Null when there is none.
    const AdapterInfo* adapterInfo() const { return _adapterInfo.get(); }
    AdapterInfo* adapterInfo() { return _adapterInfo.get(); }
    /// Takes the map as it is; a map held before is released.
    void setAdapterInfo(std::unique_ptr<AdapterInfo> info) { _adapterInfo = std::move(info); }

private:
    std::string _statement;
    std::string _argNames;
    std::string _argTypes;
    std::string _tag;
    int32_t _cursorNumber = -1;
    int32_t _textMode = 3;
    int32_t _statementKind = 2;
    int32_t _accessKind = 0;
    int32_t _tableSeqNr = -1;
    std::unique_ptr<AdapterInfo> _adapterInfo;
};

} // namespace qel
