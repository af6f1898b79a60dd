// host/db/CFbTransaction.h
#pragma once
#include <firebird/Interface.h>

namespace qel::host {

class CFbStatus;

/// One transaction of an attachment; rolled back when it goes while still running.
class CFbTransaction {
public:
    /// A direct transaction is the embedded engine's own, released once it ended.
    CFbTransaction(Firebird::ITransaction* transaction, CFbStatus& status, bool direct)
        : _transaction(transaction), _status(status), _direct(direct) {}
    ~CFbTransaction();
    CFbTransaction(const CFbTransaction&) = delete;
    CFbTransaction& operator=(const CFbTransaction&) = delete;

    Firebird::ITransaction* get() const { return _transaction; }
    bool active() const { return _transaction != nullptr; }
    void commit();
    /// Never throws: a failed rollback leaves the engine to end the transaction.
    void rollback();

private:
    Firebird::ITransaction* _transaction;
    CFbStatus& _status;
    bool _direct;
};

} // namespace qel::host
