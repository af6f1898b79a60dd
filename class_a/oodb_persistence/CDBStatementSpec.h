// class_a/oodb_persistence/CDBStatementSpec.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// One named statement of the SQL statement catalogue: its group, arguments, text and cursor.
class CDBStatementSpec {
public:
    CDBStatementSpec() = default;
    CDBStatementSpec(const CDBStatementSpec& other) = default;
    CDBStatementSpec& operator=(const CDBStatementSpec& other) = default;
    virtual ~CDBStatementSpec();

    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    /// Comma list of argument names, paired by position with argTypes.
    const std::string& argNames() const { return _argNames; }
    void setArgNames(const std::string& names) { _argNames = names; }
    /// Comma list of column type tags.
    const std::string& argTypes() const { return _argTypes; }
    void setArgTypes(const std::string& types) { _argTypes = types; }
    const std::string& statement() const { return _statement; }
    void setStatement(const std::string& statement) { _statement = statement; }
    /// The result column that carries a derived value.
    const std::string& functionName() const { return _functionName; }
    void setFunctionName(const std::string& name) { _functionName = name; }
    uint32_t cursorNumber() const { return _cursorNumber; }
    void setCursorNumber(uint32_t number) { _cursorNumber = number; }
    const std::string& description() const { return _description; }
    void setDescription(const std::string& description) { _description = description; }
    /// The table group whose tables get this statement.
    const std::string& group() const { return _group; }
    void setGroup(const std::string& group) { _group = group; }
    /// Names the statement template the statement is generated from, when not empty.
    const std::string& genericArgs() const { return _genericArgs; }
    /// The template of a statement that the table's writer makes from the rows of its class
    /// (a new object's rows in one call): the record gives only its name, group and cursor
    /// number.
    static const std::string& classRows();
    void setGenericArgs(const std::string& args) { _genericArgs = args; }
    bool precompile() const { return _precompile; }
    void setPrecompile(bool precompile) { _precompile = precompile; }

private:
    std::string _name;
    std::string _argNames;
    std::string _argTypes;
    std::string _statement;
    std::string _functionName;
    uint32_t _cursorNumber = 0;
    std::string _description;
    std::string _group;
    std::string _genericArgs;
    bool _precompile = false;
};

} // namespace qel
