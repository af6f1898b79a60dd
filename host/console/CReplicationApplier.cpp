// host/console/CReplicationApplier.cpp
#include "host/console/CReplicationApplier.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CISystemBusFactory.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CIDBFacade.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstUserBase.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstLastChanges.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPrstObjectEvent.h"
#include "class_a/prst_generic/CSecretText.h"
#include "class_a/security/CDomainID.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CQuotedText.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPInitializer.h"
#include "class_b/dhcp/dhcp_database/CPrstPoolChanges.h"
#include "host/CHostSettings.h"
#include "host/console/CAppliedClass.h"
#include "host/console/CReplicatedBindingAdd.h"
#include "host/console/CReplicatedKeyValueAdd.h"
#include "host/console/CReplicatedRecord.h"
#include "host/console/CReplicationObjectLocks.h"
#include "host/dhcp/CHostDHCPContext.h"
#include "host/frontend/CHostPrstContext.h"

#include "class_a/extended/CConfigNames.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace qel::host {

namespace {

// The schema version the plug-ins' sessions open with.
constexpr int32_t kSchemaVersion = 30;

std::string chomped(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

CPrstDBProxy* transactionProxy(CPrstDBSession* session) {
    // Every proxy of the session shares its connection's transaction.
    return (*session)[CPrstKeyValue::keyValuesTable()];
}

CReplicationTransaction transactionOf(CMasterController* controller) {
    if (controller == nullptr)
        return CReplicationTransaction(CReplicationApplier::maxPendingRecords,
                                       CReplicationApplier::maxPendingBytes,
                                       std::chrono::seconds(
                                           CReplicationApplier::kDefaultTransactionTimeout));
    return CReplicationTransaction(
        CHostSettings::number(*controller, CReplicationApplier::keyMaxRecords(),
                              static_cast<uint32_t>(CReplicationApplier::maxPendingRecords), 1,
                              UINT32_MAX),
        CHostSettings::number(*controller, CReplicationApplier::keyMaxBytes(),
                              static_cast<uint32_t>(CReplicationApplier::maxPendingBytes), 1,
                              UINT32_MAX),
        std::chrono::seconds(CHostSettings::number(
            *controller, CConfigNames::keyRconsoleTransactionTimeOut(),
            CReplicationApplier::kDefaultTransactionTimeout, 1,
            CReplicationApplier::kLongestTransactionTimeout)));
}

} // namespace

CReplicationApplier::CReplicationApplier(CMasterController* controller, CISystemBusFactory* bus)
    : _controller(controller), _transaction(transactionOf(controller)),
      _publisher(controller, bus) {
    if (_controller == nullptr)
        return;
    _deletionDays = CHostSettings::number(*_controller, CPrstLastChanges::keyDays(),
                                          CPrstLastChanges::defaultDays, 1,
                                          CPrstLastChanges::mostDays);
}

CReplicationApplier::~CReplicationApplier() {
    // A link that dropped inside a transaction applies nothing of it.
    _looked.reset();
    _used.clear();
    for (auto& [family, session] : _sessions) {
        if (!session.initializer)
            continue;
        try {
            if (session.inTransaction)
                transactionProxy(session.initializer->session())->afterTableFailure();
            session.initializer->close();
        } catch (...) {
        }
    }
    CReplicationObjectLocks::instance().release(this);
}

void CReplicationApplier::_dropTransaction() {
    _transaction.close();
    _publisher.clear();
    _looked.reset();
    _domains.reset();
    _endAll(false);
}

void CReplicationApplier::_begin(Session& session) {
    if (session.inTransaction)
        return;
    transactionProxy(session.initializer->session())->beforeTableWork(0, false);
    session.inTransaction = true;
    _used.push_back(&session);
}

void CReplicationApplier::_endAll(bool commit) {
    // What the transaction did to pools counts for their readers once it ended; the objects
    // it held are another session's to take.
    const CPrstPoolChanges::SettleAtEnd settle;
    struct Release {
        const CReplicationApplier* applier;
        ~Release() { CReplicationObjectLocks::instance().release(applier); }
    } const release{this};
    std::vector<Session*> used;
    used.swap(_used);
    if (commit) {
        size_t committed = 0;
        try {
            for (Session* session : used) {
                session->inTransaction = false;
                transactionProxy(session->initializer->session())->afterTableWork();
                ++committed;
            }
            return;
        } catch (CException& e) {
            // The sessions after the one that failed are rolled back, not left open for the
            // session's next transaction.
            _used.assign(used.begin() + static_cast<std::ptrdiff_t>(committed) + 1, used.end());
            _endAll(false);
            QEL_THROW(CException, "CReplicationApplier::_endAll",
                      CMessage("Cannot commit a replicated transaction."),
                      CMessage(committed == 0
                                   ? "%1 Every open transaction of the session was rolled back."
                                   : "%1 Every open transaction of the session was rolled back; "
                                     "%2 of its families had committed before.")
                          << e.text() << static_cast<uint64_t>(committed));
        }
    }
    for (Session* session : used) {
        if (!session->inTransaction)
            continue;
        session->inTransaction = false;
        try {
            transactionProxy(session->initializer->session())->afterTableFailure();
        } catch (...) {
            // The session is made anew when a rollback fails.
            session->initializer.reset();
        }
    }
}

void CReplicationApplier::expire() {
    if (!_transaction.overdue())
        return;
    _dropTransaction();
    _transaction.refuse(CReplicationTransaction::Refusal::TooOld);
    _logRollback(CMessage("It was open longer than the %1 seconds of '%2'.")
                 << static_cast<uint64_t>(_transaction.timeout().count())
                 << CConfigNames::keyRconsoleTransactionTimeOut());
}

void CReplicationApplier::endIdle(uint32_t seconds) {
    if (!_transaction.open())
        return;
    _dropTransaction();
    _transaction.refuse(CReplicationTransaction::Refusal::None);
    _logRollback(CMessage("Its session sent nothing for the %1 seconds of '%2' and was closed.")
                 << static_cast<uint64_t>(seconds) << CConfigNames::keyRconsoleIdleTimeOut());
}

void CReplicationApplier::_logRollback(const CMessage& reason) {
    try {
        QEL_THROW_SEV(CException, CException::Warning, "CReplicationApplier::_logRollback",
                      CMessage("A replication peer's transaction was rolled back on console "
                               "session %1.")
                          << _sessionName,
                      reason);
    } catch (CException& e) {
        CControllerReport::report(_controller, e);
    }
}

CConsoleReply CReplicationApplier::execute(const std::string& command) {
    const std::string text = chomped(command);
    try {
        expire();
        if (text == "begin_transaction") {
            if (_transaction.open())
                return CConsoleReply::refuse("A transaction is open already.");
            _dropTransaction();
            _transaction.begin();
            return CConsoleReply::acknowledge();
        }
        if (text == "abort_transaction") {
            _dropTransaction();
            _transaction.refuse(CReplicationTransaction::Refusal::None);
            return CConsoleReply::acknowledge();
        }
        switch (_transaction.refusal()) {
        case CReplicationTransaction::Refusal::TooLarge:
            return CConsoleReply::refuse("The transaction was refused: it is too large.");
        case CReplicationTransaction::Refusal::TooOld:
            return CConsoleReply::refuse("The transaction was refused: it was open too long.");
        case CReplicationTransaction::Refusal::Failed:
            return CConsoleReply::refuse("The transaction was refused at an earlier record.");
        case CReplicationTransaction::Refusal::None:
            break;
        }
        if (text == "end_transaction") {
            if (!_transaction.open())
                return CConsoleReply::refuse("No transaction is open.");
            // Closed first: a commit that fails refuses no later record.
            _transaction.close();
            _commit();
            _dropTransaction();
            return CConsoleReply::acknowledge();
        }
        if (text.rfind("set_context=", 0) == 0 && text.find('\n') == std::string::npos) {
            const std::string family = text.substr(12);
            if (family != "4" && family != "6")
                return CConsoleReply::refuse("Unknown protocol family " +
                                             CQuotedText::quoted(family) + ".");
            _family = family == "6" ? 6 : 4;
            return CConsoleReply::acknowledge();
        }
        if (text.rfind("sync_", 0) == 0) {
            Change change = _parse(text);
            // A change older than the object stored here is answered "stale"; the peer goes on
            // with its next record.
            if (_stale(change)) {
                if (!_transaction.open())
                    _dropTransaction();
                return CConsoleReply::stale("The record is older than the object stored here.");
            }
            if (_transaction.open()) {
                _keep(change, text.size());
                return CConsoleReply::acknowledge();
            }
            _applyAll({change});
            _dropTransaction();
            return CConsoleReply::acknowledge();
        }
        return CConsoleReply::refuse("Unknown replication command.");
    } catch (CException& e) {
        // What failed inside a transaction ends it: the peer sends the whole log again.
        if (_transaction.open())
            _transaction.refuse(CReplicationTransaction::Refusal::Failed);
        _dropTransaction();
        // Another session's change of the same object, committed or open: the records hold,
        // and sent again they find it.
        const std::string text = e.text();
        if (text.find(CIDBFacade::conflictFailure()) != std::string::npos ||
            text.find(CReplicationObjectLocks::heldFailure()) != std::string::npos ||
            text.find(CReplicationObjectLocks::deadlockFailure()) != std::string::npos)
            return CConsoleReply::refuse(text + " " + kConflict);
        return CConsoleReply::refuse(text);
    }
}

void CReplicationApplier::_keep(const Change& change, size_t bytes) {
    if (!_transaction.fits(bytes)) {
        _dropTransaction();
        _transaction.refuse(CReplicationTransaction::Refusal::TooLarge);
        try {
            QEL_THROW(CException, "CReplicationApplier::_keep",
                      CMessage("A replication peer's transaction was refused."),
                      CMessage("It holds more than %1 records or %2 bytes.")
                          << static_cast<uint64_t>(_transaction.maxRecords())
                          << static_cast<uint64_t>(_transaction.maxBytes()));
        } catch (CException& e) {
            CControllerReport::report(_controller, e);
            throw;
        }
    }
    const size_t kept = _transaction.count(bytes);
    // Applied at once in the family's open database transaction, which holds it until the
    // peer's end: the transaction's records are not kept in memory.
    Session& session = _session(_familyOf(change));
    _begin(session);
    _apply(session, change);
    // A large transaction (a full copy's) shows how far it has gone, now and then.
    if (kept % kProgressRecords == 0)
        CControllerReport::log(_controller, CException::Info,
                               CMessage("Applied %1 records of a replication peer's open "
                                        "transaction.")
                                   << static_cast<uint64_t>(kept));
    if (change.time) {
        // Not stale against the one kept before (_stale): it is the later.
        _transaction.keepChange(_objectKey(change, _familyOf(change)),
                                {*change.time, change.server});
    }
}

CReplicationApplier::Change CReplicationApplier::_parse(const std::string& text) const {
    CReplicatedRecord record = CReplicatedRecord::parse(text);
    Change change;
    change.family = _family;
    change.recordClass = record.recordClass();
    change.operation = record.operation();
    // A record that names no origin (a records file, an operator's console client) is this
    // host's own change: sent on to the peers as such, never back here.
    if (record.server())
        change.server = *record.server();
    else if (_controller != nullptr)
        change.server = _controller->serverIndex();
    change.time = record.time();
    change.queryKind = record.queryKind();
    record.takeMaps(change.query, change.object);
    change.applied = CAppliedClass::byRecordClass(change.recordClass);
    if (change.applied == nullptr)
        QEL_THROW_STATIC(CException, "CReplicationApplier::_parse",
                         CMessage("Cannot apply a record of class %1.") << record.quotedClass(),
                         CMessage("This host does not keep records of that class."));
    if (!change.applied->names(change.queryKind, change.query))
        QEL_THROW_STATIC(CException, "CReplicationApplier::_parse",
                         CMessage("Cannot apply a record of class %1.") << record.quotedClass(),
                         CMessage("The record's query does not name the object."));
    // What names the object, read once: the object keys, the hold and the kept change use it.
    change.queryText = change.query.string();
    change.changeQuery = CPrstLastChanges::queryText(change.query, change.queryKind);
    return change;
}

CReplicationApplier::Session& CReplicationApplier::_session(int family) {
    Session& session = _sessions[family];
    if (session.initializer)
        return session;
    // A set-up that failed before is made anew.
    session = Session();
    const auto file = [&](const char* key) {
        return _controller->config()->getOr(CHostDHCPContext::configKey(family, key), "");
    };
    auto dhcp = std::make_unique<CHostDHCPContext>(_controller, family, file("options.specfile"),
                                                   file("vendors.specfile"));
    auto context = std::make_unique<CHostPrstContext>(*dhcp);
    auto initializer = std::make_unique<CPrstDHCPInitializer>();
    const auto names = CAppliedClass::classNames();
    initializer->init(&context->prstContext(), 2, 1, kSchemaVersion, false,
                      CPrstDHCPInitializer::ClassNames(names.begin(), names.end()));
    // The generic records make their new objects through the context's controller.
    context->prstContext().setController(initializer->controller());
    // A transaction of many adds takes its new keys a block at a time.
    initializer->session()->facade()->setKeyBlock(kKeyBlock);
    session.dhcp = std::move(dhcp);
    session.context = std::move(context);
    session.initializer = std::move(initializer);
    if (!_purged) {
        // The deletions older than the days kept are forgotten once a run, before any change.
        CPrstDBProxy* proxy = transactionProxy(session.initializer->session());
        proxy->beforeTableWork(0, false);
        try {
            CPrstLastChanges(session.initializer->session())
                .purge(CTimeT::now() - static_cast<int64_t>(_deletionDays) * 86400);
            proxy->afterTableWork();
        } catch (...) {
            proxy->afterTableFailure();
            throw;
        }
        _purged = true;
    }
    return session;
}

int CReplicationApplier::_eventFamily(const Change& change) {
    // Records kept once for both families carry no family on their events.
    return change.applied->perFamily ? change.family : 0;
}

std::string CReplicationApplier::_objectKey(const Change& change, int family) {
    std::string key = std::to_string(family);
    key.reserve(key.size() + change.recordClass.size() + change.queryText.size() + 2);
    key += '\n';
    key += change.recordClass;
    key += '\n';
    key += change.queryText;
    return key;
}

bool CReplicationApplier::supersedes(const CTimeT& storedTime, int32_t storedServer,
                                     const CTimeT& time, int32_t server) {
    if (storedTime != time)
        return storedTime > time;
    return storedServer < server;
}

int32_t CReplicationApplier::_ownServer() const {
    return _controller != nullptr ? _controller->serverIndex() : 0;
}

bool CReplicationApplier::_older(const Change& change, const CAppliedClass::Object* stored,
                                 CPrstDBSession* db) const {
    if (!change.time || stored == nullptr)
        return false;
    if (stored->modTime() != *change.time)
        return stored->modTime() > *change.time;
    // Of the same time: the stored change's server is the one applied before it in the same
    // received transaction, else the peer's whose change of that time is kept, else this
    // host's own (a change made here is stamped after every change stored before it).
    int32_t server = _ownServer();
    if (const auto applied = _transaction.appliedServer(_objectKey(change, change.family))) {
        server = *applied;
    } else {
        const auto kept = CPrstLastChanges(db).find(change.recordClass, _eventFamily(change),
                                                    _changeQuery(change));
        if (kept && kept->time == stored->modTime())
            server = kept->server;
    }
    return supersedes(stored->modTime(), server, *change.time, change.server);
}

bool CReplicationApplier::_stale(const Change& change) {
    if (!change.time)
        return false;
    const int family = _familyOf(change);
    const CReplicationTransaction::Made* kept =
        _transaction.keptChange(_objectKey(change, family));
    if (kept != nullptr && supersedes(kept->time, kept->server, *change.time, change.server))
        return true;
    Session& session = _session(family);
    _begin(session);
    const CAppliedClass& applied = *change.applied;
    CPrstDBSession* db = session.initializer->session();
    _hold(change);
    CReplicationLookUp::Found found;
    found.object = applied.find(db, applied, change.query, found.rows);
    bool stale = false;
    if (found.object) {
        stale = _older(change, found.object.get(), db);
    } else {
        // An object deleted here after the change was made stays deleted.
        found.kept = CPrstLastChanges(db).find(change.recordClass, _eventFamily(change),
                                               _changeQuery(change));
        stale = found.kept && found.kept->deleted &&
                supersedes(found.kept->time, found.kept->server, *change.time, change.server);
    }
    _looked.keep(_objectKey(change, family), std::move(found));
    return stale;
}

void CReplicationApplier::_hold(const Change& change) {
    // One database's objects: the records kept once for both families under family 0, as
    // whichever session applies them.
    const std::string key = std::to_string(reinterpret_cast<uintptr_t>(_controller)) + "\n" +
                            std::to_string(_eventFamily(change)) + "\n" + change.recordClass +
                            "\n" + change.queryText;
    CMasterController* controller = _controller;
    const CReplicationObjectLocks::Result held = CReplicationObjectLocks::instance().hold(
        key, this, kHoldWait, _sessionName,
        [controller, &change](const CReplicationObjectLocks::Holder& holder) {
            // Logged on this host, whose session holds it: the waiting one is another of its
            // sessions. The object is the one this change names.
            std::string object = change.recordClass;
            for (const auto& [name, value] : change.query)
                object +=
                    (object.size() == change.recordClass.size() ? " " : ", ") + name + "=" + value;
            CControllerReport::log(
                controller, CException::Info,
                CMessage("Console session %1 holds %2 in its open transaction since %3; another "
                         "session waits for it.")
                    << holder.session << object
                    << CTimeT(std::chrono::duration_cast<std::chrono::seconds>(
                                  holder.since.time_since_epoch())
                                  .count())
                           .dateUTC());
        });
    if (held != CReplicationObjectLocks::Result::Held)
        QEL_THROW_STATIC(CException, "CReplicationApplier::_hold",
                         CMessage("Cannot apply a record of class %1.")
                             << CQuotedText::quoted(change.recordClass),
                         CMessage(held == CReplicationObjectLocks::Result::Deadlock
                                      ? CReplicationObjectLocks::deadlockFailure()
                                      : CReplicationObjectLocks::heldFailure()));
}

CReplicationLookUp::Found CReplicationApplier::_lookUp(CPrstDBSession* db, const Change& change) {
    if (std::optional<CReplicationLookUp::Found> looked =
            _looked.take(_objectKey(change, _familyOf(change)))) {
        if (looked->object)
            looked->kept.reset();
        return std::move(*looked);
    }
    _hold(change);
    CReplicationLookUp::Found found;
    found.object = change.applied->find(db, *change.applied, change.query, found.rows);
    // A deletion's apply does not need it.
    if (!found.object && change.operation != "del")
        found.kept = CPrstLastChanges(db).find(change.recordClass, _eventFamily(change),
                                               _changeQuery(change));
    return found;
}

void CReplicationApplier::_applyAll(const std::vector<Change>& changes) {
    _publisher.clear();
    _transaction.forgetChanges();
    try {
        for (const Change& change : changes) {
            Session& session = _session(_familyOf(change));
            _begin(session);
            _apply(session, change);
        }
    } catch (...) {
        _endAll(false);
        _publisher.clear();
        throw;
    }
    _commit();
}

void CReplicationApplier::_commit() {
    // One database transaction for the whole received transaction (one per family it names,
    // the generic records in one of them); the bus hears of the changes only once they are
    // committed.
    try {
        _endAll(true);
    } catch (...) {
        _endAll(false);
        _publisher.clear();
        throw;
    }
    // What the transaction's stale checks kept is not needed any more: the events' queries
    // take its room.
    _transaction.forgetChanges();
    _publisher.publishAll();
}

void CReplicationApplier::_apply(Session& session, const Change& change) {
    CPrstDBSession* db = session.initializer->session();
    // What the write paths' domain names name holds until a record that can change a domain,
    // whatever it does (a deletion included).
    _domains.observe(*change.applied, change.family);
    CReplicationLookUp::Found found = _lookUp(db, change);
    // What changed here after the change was made stays: the change is out of date.
    if (_older(change, found.object.get(), db))
        return;
    const CPrstLastChanges kept(db);
    const std::string& queryText = _changeQuery(change);
    const int32_t server = change.server >= 0 ? change.server : _ownServer();
    const int family = _eventFamily(change);
    const std::string object = _objectKey(change, change.family);
    if (change.operation == "del") {
        // A deletion made here of what is not here deletes nothing and reaches no peer: kept,
        // it would call stale here the older changes the peers keep.
        if (!found.object && !change.time)
            return;
        _refuseBuiltInDeletion(change, found.object.get());
        // A peer's deletion is remembered, of an object this host never had too, so that an
        // older change of it is stale here and a full copy carries it.
        const CTimeT made =
            change.time ? *change.time
                        : CTimeT::nowAfter(found.object ? found.object->modTime() : CTimeT(0));
        kept.keep({change.recordClass, family, queryText, made, server, true});
        if (!found.object)
            return;
        CReplicationPublisher::Published published =
            _toPublish(change, found.object->oid(), "del", *found.object->querySpec().get(), made);
        found.object->record().remove();
        found.object->record().commit(kPrstArgument, kPrstDBMode);
        _transaction.applied(object, change.server);
        _publisher.queue(std::move(published));
        return;
    }
    const std::string type = found.object ? "modify" : "add";
    const CTimeT last = found.object                   ? found.object->modTime()
                        : found.kept && found.kept->deleted ? found.kept->time
                                                            : CTimeT(0);
    const CIReplicatedWrite::Request request{db,
                                             &session.context->prstContext(),
                                             change.applied,
                                             change.family,
                                             &change.query,
                                             &change.object,
                                             &found.object,
                                             found.rows,
                                             &_domains,
                                             session.context.get(),
                                             !change.time || (found.object &&
                                                              found.object->modTime() ==
                                                                  *change.time)};
    // The first path that takes the change writes it: a plain add of a key/value or an
    // address binding the look-up read no row for is written from its fields; so is a modify
    // of one (a full copy's record), which adds it.
    CIReplicatedWrite* path = &_usualWrite;
    std::optional<CIReplicatedWrite::Taken> taken;
    if (_bulkAdds)
        for (CIReplicatedWrite* fast : {static_cast<CIReplicatedWrite*>(&_keyValueAdd),
                                        static_cast<CIReplicatedWrite*>(&_bindingAdd),
                                        static_cast<CIReplicatedWrite*>(&_binding6Add)})
            if ((taken = fast->takes(request))) {
                path = fast;
                break;
            }
    if (!taken)
        taken = _usualWrite.takes(request);
    // The stored record's last change is the change's own time, which later changes of the
    // object are compared with; a change made here (a record without a time) comes after the
    // stored one, or after the object's kept deletion.
    const CTimeT made = change.time ? *change.time : CTimeT::nowAfter(last);
    // A peer's change is kept for the order of changes of the same time; one made here comes
    // after every change kept before it, and takes the place of a kept deletion, so that the
    // deletion the replication plug-in remembers once it reads the bus's event stays behind it.
    std::optional<CPrstLastChanges::Change> keep;
    if (server != _ownServer() || found.kept)
        keep = CPrstLastChanges::Change{change.recordClass, family, queryText, made, server,
                                        false};
    const std::optional<int32_t> oid = path->write(request, *taken, made, keep);
    if (!oid)
        return;
    if (path != &_usualWrite)
        ++_bulkAdded;
    _transaction.applied(object, change.server);
    _publisher.queue({change.recordClass, change.server, *oid, type, change.applied->queryKind,
                      path->publishedQuery(request), family, made});
}

void CReplicationApplier::_refuseBuiltInDeletion(const Change& change,
                                                  const CAppliedClass::Object* stored) {
    // The new records of every class join Administrators, Observers or All devices by their
    // ids; without them a new record would name a domain that no host holds.
    if (stored == nullptr || change.applied->className != CPrstDomain::prstClassName() ||
        stored->oid() < CDomainID::administrators().id() ||
        stored->oid() > CDomainID::allDevices().id())
        return;
    QEL_THROW_STATIC(CException, "CReplicationApplier::_refuseBuiltInDeletion",
                     CMessage("Cannot delete domain %1.")
                         << CQuotedText::quoted(change.query.getOr("NAME", "")),
                     CMessage("The built-in domains (Administrators, Observers, All devices) are "
                              "never deleted: new records join them."));
}

CReplicationPublisher::Published CReplicationApplier::_toPublish(const Change& change,
                                                                int32_t oid,
                                                                const std::string& type,
                                                                const CQuerySpec& spec,
                                                                const CTimeT& time) {
    return {change.recordClass, change.server, oid,  type, spec.kind(),
            CReplicationPublisher::queryText(spec), _eventFamily(change), time};
}

const std::string& CReplicationApplier::_changeQuery(const Change& change) {
    return change.changeQuery;
}

} // namespace qel::host
