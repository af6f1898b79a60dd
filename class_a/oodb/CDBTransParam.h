// class_a/oodb/CDBTransParam.h
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace qel {

/// The parameters of one transaction request: its statements by cursor number, type, access
/// mode, id and whether the caller asked for it explicitly.
class CDBTransParam {
public:
    using StatementNames = std::map<int32_t, std::string>;

    /// Types of request; 10 is undefined.
    static constexpr int32_t UndefinedType = 10;
    // Access modes.
    static constexpr int32_t ReadWriteAccess = 0;
    static constexpr int32_t AppendAccess = 1;
    static constexpr int32_t ReadOnlyAccess = 2;
    static constexpr int32_t AdaptToAnyAccess = 3;

    CDBTransParam() = default;
    CDBTransParam(const CDBTransParam&) = default;
    CDBTransParam& operator=(const CDBTransParam&) = default;
    virtual ~CDBTransParam();

    virtual int32_t type() const { return _type; }
    void setType(int32_t type) { _type = type; }

    bool replace() const { return _replace; }
    void setReplace(bool replace) { _replace = replace; }
    /// The name under the cursor number; an absent number is added with an empty name.
    std::string& statement(int32_t cursorNumber) { return _statements[cursorNumber]; }
    void setStatement(int32_t cursorNumber, const std::string& name) {
        _statements[cursorNumber] = name;
    }
    const StatementNames& statements() const { return _statements; }
    void setStatements(const StatementNames& statements) { _statements = statements; }
    int32_t mode() const { return _mode; }
    void setMode(int32_t mode) { _mode = mode; }
    int32_t id() const { return _id; }
    void setId(int32_t id) { _id = id; }
    bool isExplicit() const { return _explicit; }
    void setExplicit(bool isExplicit) { _explicit = isExplicit; }

private:
    bool _replace = false;
    StatementNames _statements;
    int32_t _type = UndefinedType;
    int32_t _mode = ReadWriteAccess;
    int32_t _id = 0;
    bool _explicit = false;
};

} // namespace qel
