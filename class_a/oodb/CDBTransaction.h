// class_a/oodb/CDBTransaction.h
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace qel {

class CDBFieldSet;
class CDBPrecompiledStatement;
class CDBTableInterfaceProxy;
class CDBTransNotify;
class CDBTransParam;

/// One transaction of a table interface proxy, as an engine derives it: the precompiled
/// statements of its table that it may run, by cursor number, and the current one. The
/// statements belong to the table interface.
class CDBTransaction {
public:
    using Statements = std::map<int32_t, CDBPrecompiledStatement*>;

    CDBTransaction() = default;
    /// Binds the parameter's statements; an access mode of 3 (adapt) is kept as 2 (read-only).
    CDBTransaction(CDBTableInterfaceProxy* proxy, const CDBTransParam& param);
    CDBTransaction(const CDBTransaction&) = delete;
    CDBTransaction& operator=(const CDBTransaction&) = delete;
    /// The statements stay with their table.
    virtual ~CDBTransaction();

    /// Called with the parameter's access mode and the code of its type, and by the name form
    /// of _setTransaction with the access mode and the state; nothing here.
    virtual void begin(int32_t mode, int32_t typeCode);
    /// Makes the transaction able to serve a cursor; false (failure) here.
    virtual bool upgrade(const CDBTransParam& param, int32_t typeCode, CDBTransNotify& notify);
    /// Forgets the bound statements and binds the parameter's anew.
    virtual bool reset(const CDBTransParam& param);
    virtual void setId(uint32_t id) = 0;
    virtual uint32_t id() = 0;
    /// Ends the transaction; its proxy deletes it afterwards.
    virtual void end(intptr_t first, intptr_t second, intptr_t third) = 0;
    /// Whether the transaction can serve the request.
    virtual bool fits(const CDBTransParam& param) = 0;

    /// Binds the statements named by the parameter, by cursor number, from the proxy's table;
    /// every name must be one of the table's statements, else nothing is bound and
    /// CDBException<5> is thrown. The first becomes current unless one is. Answers the
    /// parameter's replace flag, which the transaction then keeps.
    bool _setTransaction(const CDBTransParam& param);
    /// Makes the bound statement of that exact name current (and, with apply, begins); an
    /// unknown name throws CDBException<5> and changes nothing.
    bool _setTransaction(const std::string& name, bool apply);

    /// Stores the statement under the number, replacing what was there.
    void setStatement(int32_t cursorNumber, CDBPrecompiledStatement* statement);
    /// The current statement's fields; none without a current statement.
    CDBFieldSet* forwardToStatement(intptr_t first, intptr_t second, intptr_t third);

    /// The mode 3 (adapt) is ignored.
    void setMode(int32_t mode);
    int32_t mode() const { return _mode; }
    /// True for 3; otherwise false when the current mode is above 1 and differs.
    bool acceptsMode(int32_t mode) const;
    /// True when the given mode is at least the current one.
    bool coversMode(int32_t mode) const { return mode >= _mode; }

    CDBPrecompiledStatement* currentStatement() const { return _current; }
    const Statements& statements() const { return _statements; }
    void setText(const std::string& text) { _text = text; }
    const std::string& text() const { return _text; }
    bool flag() const { return _flag; }
    CDBTableInterfaceProxy* tableProxy() const { return _proxy; }
    int32_t state() const { return _state; }
    void setState(int32_t state) { _state = state; }
    bool replaceFlag() const { return _replace; }
    void setReplaceFlag(bool replace) { _replace = replace; }

protected:
    void setFlag(bool flag) { _flag = flag; }

private:
    CDBPrecompiledStatement* _current = nullptr;
    std::string _text;
    bool _flag = false;
    CDBTableInterfaceProxy* _proxy = nullptr;
    Statements _statements;
    int32_t _state = 0;
    int32_t _mode = 0;
    bool _replace = true;
};

} // namespace qel
