// class_a/oodb/CDBTableInterfaceProxy.h
#pragma once
#include "class_a/oodb/CDBFieldSet.h"
#include "class_a/oodb/CDBTransNotify.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace qel {

class CDBAbstractFactoryThreadFacade;
class CDBAccessorI;
class CDBBaseSession;
class CDBFieldInterface;
class CDBTableInterface;
class CDBTransParam;
class CDBTransaction;
class CDBTransactionFactory;

/// One thread's handle on one table: it owns the thread's table interface, its transaction
/// factory and its current transaction on the table, decides for each request whether to keep,
/// join, re-bind, upgrade, restart or create the transaction, and tells the other tables of the
/// session so that they share it. Belongs to one thread.
class CDBTableInterfaceProxy {
public:
    // Results of createTransaction.
    static constexpr int32_t KeptOrJoined = 0;
    static constexpr int32_t Restarted = 1;
    static constexpr int32_t RestartImplied = 2;
    static constexpr int32_t Upgraded = 3;
    static constexpr int32_t CreatedImplicitly = 4;

    /// Makes the table and the transaction factory through the session's thread facade, which
    /// is first given the calling thread's database proxy.
    CDBTableInterfaceProxy(const std::string& name, const CStringMap& first,
                           const CStringMap& second, CDBAccessorI* accessor,
                           CDBBaseSession* session);
    CDBTableInterfaceProxy(const CDBTableInterfaceProxy&) = delete;
    CDBTableInterfaceProxy& operator=(const CDBTableInterfaceProxy&) = delete;
    /// Deletes the transaction, then the table, then the transaction factory.
    virtual ~CDBTableInterfaceProxy();

    /// Positions in the current statement's field set (see fields).
    virtual CDBFieldSet::iterator fieldsBegin();
    virtual CDBFieldSet::iterator fieldsEnd();
    /// Ends the transaction (when there is one) and deletes it.
    virtual void endTransaction(intptr_t first, intptr_t second, intptr_t third);
    /// The current statement's fields by column name; none without a transaction or a current
    /// statement.
    virtual CDBFieldSet* fields(intptr_t first = 0, intptr_t second = 0, intptr_t third = 0);

    /// One of the result codes above.
    int32_t createTransaction(const CDBTransParam& param);

    bool hasTransaction() const { return _transaction != nullptr; }
    CDBTransaction* transaction() const { return _transaction.get(); }
    /// Stores the transaction without deleting the one held; the proxy owns the new one.
    void setTransaction(CDBTransaction* transaction);
    CDBTableInterface* table() const { return _table.get(); }
    /// Stores the table without deleting the one held; the proxy owns the new one.
    void setTable(CDBTableInterface* table);
    const std::string& name() const { return _name; }
    CDBAccessorI* accessor() const { return _accessor; }
    CDBAbstractFactoryThreadFacade* facade() const { return _facade; }
    CDBBaseSession* session() const { return _session; }
    const CDBTransNotify& notification() const { return _notify; }

    void lock();
    void unlock();
    /// The current statement's field of the column; none when there is no such field.
    CDBFieldInterface* field(const std::string& column);
    /// The position of the column in the current field set.
    CDBFieldSet::iterator findField(const std::string& column);

    /// Tells every table of the session about the transaction (id 0: ended).
    void broadcast(int32_t transactionId, int32_t mode);
    void onNotify(const CDBTransNotify& notification);
    void deleteTransaction();
    /// "ACCESS_MODE_NOT_FOUND" for an unknown mode.
    const std::string& modeName(int32_t mode) const;
    /// The code of the type for begin and upgrade; an unknown type is added with 0.
    int32_t typeCode(int32_t type);
    void finishTransaction(int32_t mode, int32_t state);
    int64_t tableValue1();
    int64_t tableValue2();

private:
    CDBTransaction* _make(const CDBTransParam& param);
    void _join(const CDBTransParam& param);
    int32_t _beginImplicitly(const CDBTransParam& param);
    void _refit(const CDBTransParam& param, bool keepMode);
    int32_t _restart(const CDBTransParam& param);
    int32_t _upgradeForCursor(const CDBTransParam& param);
    int32_t _createWithNotifiedId(const CDBTransParam& param);
    void _joinNotified();
    void _log(int32_t severity, const CMessage& message) const;

    std::unique_ptr<CDBTableInterface> _table;
    std::unique_ptr<CDBTransaction> _transaction;
    std::unique_ptr<CDBTransactionFactory> _transactionFactory;
    std::string _name;
    CDBAccessorI* _accessor;
    std::map<int32_t, int32_t> _typeCodes;
    CDBAbstractFactoryThreadFacade* _facade;
    CDBBaseSession* _session;
    CDBTransNotify _notify;
    std::map<int32_t, std::string> _modeNames;
    CDBFieldSet _noFields;
};

} // namespace qel
