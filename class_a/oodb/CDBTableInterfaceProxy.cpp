// class_a/oodb/CDBTableInterfaceProxy.cpp
#include "class_a/oodb/CDBTableInterfaceProxy.h"

#include "class_a/oodb/CDBAbstractFactoryThreadFacade.h"
#include "class_a/oodb/CDBAccessorI.h"
#include "class_a/oodb/CDBBaseSession.h"
#include "class_a/oodb/CDBController.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBTableInterface.h"
#include "class_a/oodb/CDBTransParam.h"
#include "class_a/oodb/CDBTransaction.h"
#include "class_a/oodb/CDBTransactionFactory.h"
#include "class_a/standard/CException.h"

namespace qel {

namespace {

// Decides, for each request on one table, what becomes of the database transaction. Two pieces of
// state drive it: _transaction, the object held here, and _notify, an id and mode learnt from a
// begin or a notification. createTransaction weighs them against the requested type and mode and
// picks a helper that joins, re-binds, restarts, upgrades or begins. broadcast and onNotify carry
// ids between the proxies of a session, and finishTransaction and the table values join a known
// transaction on demand.
bool isRestartType(int32_t type) {
    return type == 0 || type == 1 || type == 2;
}

bool isCursorType(int32_t type) {
    return type == 5 || type == 6;
}

} // namespace

CDBTableInterfaceProxy::CDBTableInterfaceProxy(const std::string& name, const CStringMap& first,
                                               const CStringMap& second, CDBAccessorI* accessor,
                                               CDBBaseSession* session)
    : _name(name), _accessor(accessor),
      _facade(session != nullptr ? session->threadFacade() : nullptr), _session(session) {
    // Types 2, 5 and 6 get code 1 and the rest of 0 to 10 get 0, so a cursor request of type 5
    // passes 1 to begin or upgrade.
    for (int32_t type = 0; type <= 10; ++type)
        _typeCodes[type] = (type == 2 || type == 5 || type == 6) ? 1 : 0;
    if (_facade == nullptr)
        QEL_THROW(CDBException<13>, "CDBTableInterfaceProxy::CDBTableInterfaceProxy",
                  CMessage("Unable to create a table interface for table '%1'.") << name,
                  CMessage("The session has no thread facade."));
    _facade->dbProxy(accessor->controller()->threadDatabaseProxy());
    CDBTableInterface* table = nullptr;
    // The table receives this proxy while it is still being constructed; the CDBTableInterface
    // constructor reads facade() at once, so _facade must be set by the initialiser list.
    _facade->createTable(first, second, this, table);
    _table.reset(table);
    CDBTransactionFactory* factory = nullptr;
    _facade->createTransactionFactory(this, factory);
    _transactionFactory.reset(factory);
    _modeNames[0] = "READ_WRITE_ACCESS";
    _modeNames[1] = "APPEND_ACCESS";
    _modeNames[3] = "ADAPT_TO_ANY_ACCESS_NO_COMMIT";
    _modeNames[2] = "READ_ONLY_ACCESS";
}

// The order is spelled out because members are destroyed in reverse of their declaration, which
// would delete the factory before the transaction and the table.
CDBTableInterfaceProxy::~CDBTableInterfaceProxy() {
    _transaction.reset();
    _table.reset();
    _transactionFactory.reset();
}

// Without a field set, this and fieldsEnd both use the one empty _noFields, so a loop compares
// iterators of the same container and runs zero times.
CDBFieldSet::iterator CDBTableInterfaceProxy::fieldsBegin() {
    CDBFieldSet* set = fields();
    return set != nullptr ? set->begin() : _noFields.begin();
}

CDBFieldSet::iterator CDBTableInterfaceProxy::fieldsEnd() {
    CDBFieldSet* set = fields();
    return set != nullptr ? set->end() : _noFields.end();
}

CDBFieldSet* CDBTableInterfaceProxy::fields(intptr_t first, intptr_t second, intptr_t third) {
    return _transaction ? _transaction->forwardToStatement(first, second, third) : nullptr;
}

CDBFieldInterface* CDBTableInterfaceProxy::field(const std::string& column) {
    CDBFieldSet* set = fields();
    return set != nullptr ? set->field(column) : nullptr;
}

CDBFieldSet::iterator CDBTableInterfaceProxy::findField(const std::string& column) {
    CDBFieldSet* set = fields();
    return set != nullptr ? set->find(column) : _noFields.end();
}

void CDBTableInterfaceProxy::setTransaction(CDBTransaction* transaction) {
    (void)_transaction.release();
    _transaction.reset(transaction);
}

void CDBTableInterfaceProxy::setTable(CDBTableInterface* table) {
    (void)_table.release();
    _table.reset(table);
}

void CDBTableInterfaceProxy::lock() {
    _accessor->lock();
}

void CDBTableInterfaceProxy::unlock() {
    _accessor->unlock();
}

int32_t CDBTableInterfaceProxy::createTransaction(const CDBTransParam& param) {
    // A held transaction with id 0 is ended first; that also clears the notified id, so the
    // request goes on as if no transaction were known.
    if (_transaction && _transaction->id() == 0)
        endTransaction(0, 0, 0);
    const int32_t type = param.type();
    const bool adapt = param.mode() == CDBTransParam::AdaptToAnyAccess;
    if (_transaction) {
        if (adapt) {
            // The copy takes over the held transaction's mode, so adapting does not ask for
            // another one: with mode 2 held, the request becomes a mode 2 request.
            CDBTransParam copy(param);
            copy.setMode(_transaction->mode());
            _refit(copy, false);
            _transaction->reset(copy);
            return KeptOrJoined;
        }
        if (isRestartType(type))
            return _restart(param);
        if (isCursorType(type))
            return _upgradeForCursor(param);
        if (type == CDBTransParam::UndefinedType)
            QEL_THROW(CDBException<12>, "CDBTableInterfaceProxy::createTransaction()",
                      CMessage("Failed to continue transaction."),
                      CMessage("Undefined transaction type."));
        _transaction->reset(param);
        return KeptOrJoined;
    }
    const bool notified = _notify.id() != 0;
    if (adapt) {
        if (notified) {
            _join(param);
        } else {
            CDBTransParam copy(param);
            copy.setMode(CDBTransParam::ReadOnlyAccess);
            _transaction.reset(_make(copy));
            _beginImplicitly(copy);
        }
        return KeptOrJoined;
    }
    if (isRestartType(type)) {
        if (notified) {
            // _restart works on a held transaction, so the notified one is joined first, then
            // closed and replaced.
            _join(param);
            _restart(param);
        } else {
            _transaction.reset(_make(param));
            _beginImplicitly(param);
        }
        return KeptOrJoined;
    }
    if (type == 3 || type == 4 || isCursorType(type))
        return _createWithNotifiedId(param);
    // Type 9 joins even with no notified id; the types that get past the checks below need one and
    // throw without it.
    if (type == 9) {
        _join(param);
        return KeptOrJoined;
    }
    if (type == CDBTransParam::UndefinedType)
        QEL_THROW(CDBException<12>, "CDBTableInterfaceProxy::createTransaction()",
                  CMessage("Unable to continue transaction."),
                  CMessage("Undefined transaction type."));
    if (!notified)
        QEL_THROW(CDBException<12>, "CDBTableInterfaceProxy::createTransaction()",
                  CMessage("Unable to continue transaction."),
                  CMessage("Requested transaction type assumes a transaction already exists."));
    _join(param);
    return KeptOrJoined;
}

// Ownership passes to the caller, and a null from the factory becomes an exception, so callers can
// use the result unchecked.
CDBTransaction* CDBTableInterfaceProxy::_make(const CDBTransParam& param) {
    CDBTransaction* made = _transactionFactory ? _transactionFactory->make(param) : nullptr;
    if (made == nullptr)
        QEL_THROW(CDBException<12>, "CDBTableInterfaceProxy::createTransaction()",
                  CMessage("Unable to continue transaction."),
                  CMessage("The transaction factory made no transaction."));
    return made;
}

void CDBTableInterfaceProxy::_join(const CDBTransParam& param) {
    CDBTransParam copy(param);
    _notify.fillParam(copy);
    _transaction.reset(_make(copy));
}

int32_t CDBTableInterfaceProxy::_beginImplicitly(const CDBTransParam& param) {
    if (!param.isExplicit())
        _log(CException::Debug,
             CMessage("A database transaction has been implicitly created. This should be "
                      "avoided."));
    _transaction->begin(param.mode(), typeCode(param.type()));
    _notify.setId(static_cast<int32_t>(_transaction->id()));
    return CreatedImplicitly;
}

// Swaps the transaction object when the request allows replacement and the held one does not fit.
// The id carries over: id 7 stays id 7 under the new object. The adapting caller passes false for
// keepMode because its copy already has the held mode.
void CDBTableInterfaceProxy::_refit(const CDBTransParam& param, bool keepMode) {
    if (!param.replace() || _transaction->fits(param))
        return;
    const uint32_t id = _transaction->id();
    const int32_t mode = _transaction->mode();
    _transaction.reset();
    _transaction.reset(_make(param));
    _transaction->setId(id);
    if (keepMode)
        _transaction->setMode(mode);
}

// Needs a held transaction. The table is told of the end while the old object still exists, and
// that object is deleted before the new one is made and begun.
int32_t CDBTableInterfaceProxy::_restart(const CDBTransParam& param) {
    _transaction->setState(0);
    _table->transactionEnded();
    _transaction.reset();
    _transaction.reset(_make(param));
    _beginImplicitly(param);
    return Restarted;
}

int32_t CDBTableInterfaceProxy::_upgradeForCursor(const CDBTransParam& param) {
    _refit(param, true);
    if (!_transaction->upgrade(param, typeCode(param.type()), _notify))
        return KeptOrJoined;
    if (!param.isExplicit())
        _log(CException::Debug,
             CMessage("Database transaction is being implicitly upgraded to support a cursor."));
    return Upgraded;
}

int32_t CDBTableInterfaceProxy::_createWithNotifiedId(const CDBTransParam& param) {
    const int32_t id = _notify.id();
    const int32_t mode = _notify.mode();
    _transaction.reset(_make(param));
    // For example, type 5 with id 0 begins a new transaction; with id 12 the new object takes id
    // 12 and the notified mode, and upgrade decides whether more is needed.
    if (id == 0)
        return _beginImplicitly(param);
    _transaction->setMode(mode);
    _transaction->setId(static_cast<uint32_t>(id));
    if (!_transaction->upgrade(param, typeCode(param.type()), _notify))
        return KeptOrJoined;
    if (!param.isExplicit())
        _log(CException::Warning,
             CMessage("Requested access mode is %1, current is %2, implies a restart of the "
                      "transaction.")
                 << modeName(param.mode()) << modeName(mode));
    return RestartImplied;
}

void CDBTableInterfaceProxy::endTransaction(intptr_t first, intptr_t second, intptr_t third) {
    // The notified id is cleared only when a transaction was held here; without one, a known id
    // outlives this call and can still be joined.
    if (_transaction) {
        _transaction->end(first, second, third);
        _notify.setId(0);
    }
    deleteTransaction();
}

void CDBTableInterfaceProxy::deleteTransaction() {
    _transaction.reset();
}

void CDBTableInterfaceProxy::broadcast(int32_t transactionId, int32_t mode) {
    // Stored here because onNotify ignores the proxy's own notifications; without a session, this
    // proxy alone learns of the change.
    _notify = CDBTransNotify(transactionId, this, mode);
    if (_session != nullptr)
        _session->broadcast(_notify);
}

void CDBTableInterfaceProxy::onNotify(const CDBTransNotify& notification) {
    if (notification.sender() == this)
        return;
    if (notification.id() != 0) {
        if (_transaction) {
            _transaction->setMode(notification.mode());
            _transaction->setId(static_cast<uint32_t>(notification.id()));
        } else {
            _notify = notification;
        }
        return;
    }
    // Id 0 means ended. A held transaction is ended here too, with the notification's address as a
    // non-zero first argument; otherwise just the known id is forgotten.
    if (_transaction)
        endTransaction(reinterpret_cast<intptr_t>(&notification), 0, 0);
    else
        _notify.setId(0);
}

const std::string& CDBTableInterfaceProxy::modeName(int32_t mode) const {
    static const std::string notFound("ACCESS_MODE_NOT_FOUND");
    const auto it = _modeNames.find(mode);
    return it == _modeNames.end() ? notFound : it->second;
}

int32_t CDBTableInterfaceProxy::typeCode(int32_t type) {
    return _typeCodes[type];
}

// Gives this proxy an object for a transaction known only by its id, without calling begin. Does
// nothing when one is already held or no id is known.
void CDBTableInterfaceProxy::_joinNotified() {
    if (_transaction || _notify.id() == 0)
        return;
    CDBTransParam param;
    param.setType(1);
    _notify.fillParam(param);
    param.setStatement(3, "SELECT_SINGLE_FOR_CURSOR");
    _transaction.reset(_make(param));
    _transaction->setState(0);
}

// A transaction that does not cover the mode stays as it is. State 2 keeps the state already set,
// while other values replace it. The table is told before the object is deleted.
void CDBTableInterfaceProxy::finishTransaction(int32_t mode, int32_t state) {
    _joinNotified();
    if (!_transaction || !_transaction->coversMode(mode))
        return;
    if (state != 2)
        _transaction->setState(state);
    _table->transactionEnded();
    deleteTransaction();
}

int64_t CDBTableInterfaceProxy::tableValue1() {
    _joinNotified();
    return _transaction ? _table->tableValue1() : 0;
}

int64_t CDBTableInterfaceProxy::tableValue2() {
    _joinNotified();
    return _transaction ? _table->tableValue2() : 0;
}

// The session's controller is preferred, then the accessor's; with neither, the message is
// dropped.
void CDBTableInterfaceProxy::_log(int32_t severity, const CMessage& message) const {
    CDBController* controller = _session != nullptr ? _session->controller() : nullptr;
    if (controller == nullptr && _accessor != nullptr)
        controller = _accessor->controller();
    if (controller != nullptr)
        controller->log(severity, message);
}

} // namespace qel
