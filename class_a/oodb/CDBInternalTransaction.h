// class_a/oodb/CDBInternalTransaction.h
#pragma once
#include <cstdint>

namespace qel {

class CDBPrecompiledStatement;

/// The engine's transaction under which a table interface precompiles its statements.
class CDBInternalTransaction {
public:
    virtual ~CDBInternalTransaction();

    /// Called after a statement precompiled.
    virtual void committed() = 0;
    /// The handle of the transaction for a transaction selector; the new statement keeps it.
    virtual intptr_t handle(int32_t selector) = 0;
    /// Called after a precompile failed, before the statement is deleted.
    virtual void failed(int32_t suffixMode, CDBPrecompiledStatement* statement) = 0;
};

} // namespace qel
