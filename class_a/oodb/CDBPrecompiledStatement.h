// class_a/oodb/CDBPrecompiledStatement.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

class CDBFieldSet;
class CDBTransaction;
class CDBTypeStringMap;

/// A statement an engine has prepared for one table: the engine derives from it; the layer
/// keeps the transaction that made it current and the handle of its internal transaction.
class CDBPrecompiledStatement {
public:
    explicit CDBPrecompiledStatement(intptr_t value = 0) : _value(value) {}
    CDBPrecompiledStatement(const CDBPrecompiledStatement&) = delete;
    CDBPrecompiledStatement& operator=(const CDBPrecompiledStatement&) = delete;
    virtual ~CDBPrecompiledStatement();

    /// The statement suffix appended (after one blank) to texts of suffix mode 1, and passed
    /// again to precompile.
    virtual const std::string& clause() = 0;
    /// The fields of the current row; reached through CDBTransaction::forwardToStatement.
    virtual CDBFieldSet* fields(intptr_t first, intptr_t second, intptr_t third) = 0;
    /// The name under which the table keeps the statement.
    virtual const std::string& name() const = 0;
    /// Prepares the statement; true when it is ready.
    virtual bool precompile(const std::string& name, const std::string& text,
                            const std::string& keyList, const CDBTypeStringMap& types,
                            int32_t suffixMode, const std::string& suffix) = 0;

    CDBTransaction* transaction() const { return _transaction; }
    void setTransaction(CDBTransaction* transaction) { _transaction = transaction; }
    intptr_t transactionHandle() const { return _transactionHandle; }
    void setTransactionHandle(intptr_t handle) { _transactionHandle = handle; }
    intptr_t value() const { return _value; }

private:
    CDBTransaction* _transaction = nullptr;
    intptr_t _transactionHandle = 0;
    intptr_t _value;
};

} // namespace qel
