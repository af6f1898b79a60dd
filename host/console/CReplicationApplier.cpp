// host/console/CReplicationApplier.cpp
#include "host/console/CReplicationApplier.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CISystemBusFactory.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstUserBase.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPrstObjectEvent.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPInitializer.h"
#include "host/CHostSettings.h"
#include "host/console/CAppliedClass.h"
#include "host/dhcp/CHostDHCPContext.h"
#include "host/frontend/CHostPrstContext.h"

#include <memory>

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

} // namespace

CReplicationApplier::CReplicationApplier(CMasterController* controller, CISystemBusFactory* bus)
    : _controller(controller), _bus(bus) {
    if (_controller == nullptr)
        return;
    _maxRecords = CHostSettings::number(*_controller, keyMaxRecords(),
                                        static_cast<uint32_t>(maxPendingRecords), 1, UINT32_MAX);
    _maxBytes = CHostSettings::number(*_controller, keyMaxBytes(),
                                      static_cast<uint32_t>(maxPendingBytes), 1, UINT32_MAX);
}

CReplicationApplier::~CReplicationApplier() {
    // A link that dropped inside a transaction applies nothing of it.
    _pending.clear();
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
}

void CReplicationApplier::_dropTransaction() {
    _open = false;
    _pending.clear();
    _pendingTimes.clear();
    _pendingBytes = 0;
    _genericFamily = 0;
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
    std::vector<Session*> used;
    used.swap(_used);
    if (commit) {
        for (Session* session : used) {
            session->inTransaction = false;
            transactionProxy(session->initializer->session())->afterTableWork();
        }
        return;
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

CConsoleReply CReplicationApplier::execute(const std::string& command) {
    const std::string text = chomped(command);
    try {
        if (text == "begin_transaction") {
            if (_open)
                return CConsoleReply::refuse("A transaction is open already.");
            _dropTransaction();
            _overflowed = false;
            _refused = false;
            _open = true;
            return CConsoleReply::acknowledge();
        }
        if (text == "abort_transaction") {
            _dropTransaction();
            _overflowed = false;
            _refused = false;
            return CConsoleReply::acknowledge();
        }
        if (_overflowed)
            return CConsoleReply::refuse("The transaction was refused: it is too large.");
        if (_refused)
            return CConsoleReply::refuse("The transaction was refused at an earlier record.");
        if (text == "end_transaction") {
            if (!_open)
                return CConsoleReply::refuse("No transaction is open.");
            std::vector<Change> changes;
            changes.swap(_pending);
            _open = false;
            _applyAll(changes);
            _dropTransaction();
            return CConsoleReply::acknowledge();
        }
        if (text.rfind("set_context=", 0) == 0 && text.find('\n') == std::string::npos) {
            const std::string family = text.substr(12);
            if (family != "4" && family != "6")
                return CConsoleReply::refuse("Unknown protocol family '" + family + "'.");
            _family = family == "6" ? 6 : 4;
            return CConsoleReply::acknowledge();
        }
        if (text.rfind("sync_", 0) == 0) {
            Change change = _parse(text);
            // A change older than the object stored here is answered "stale"; the peer goes on
            // with its next record.
            if (_stale(change)) {
                if (!_open)
                    _dropTransaction();
                return CConsoleReply::stale("The record is older than the object stored here.");
            }
            if (_open) {
                _keep(std::move(change), text.size());
                return CConsoleReply::acknowledge();
            }
            _applyAll({change});
            _dropTransaction();
            return CConsoleReply::acknowledge();
        }
        return CConsoleReply::refuse("Unknown replication command.");
    } catch (CException& e) {
        // What failed inside a transaction ends it: the peer sends the whole log again.
        _refused = _open;
        _dropTransaction();
        return CConsoleReply::refuse(e.text());
    }
}

void CReplicationApplier::_keep(Change change, size_t bytes) {
    if (_pending.size() + 1 > _maxRecords || _pendingBytes + bytes > _maxBytes) {
        _dropTransaction();
        _overflowed = true;
        try {
            QEL_THROW(CException, "CReplicationApplier::execute",
                      CMessage("A replication peer's transaction was refused."),
                      CMessage("It holds more than %1 records or %2 bytes.")
                          << static_cast<uint64_t>(_maxRecords)
                          << static_cast<uint64_t>(_maxBytes));
        } catch (CException& e) {
            CControllerReport::report(_controller, e);
            throw;
        }
    }
    _pendingBytes += bytes;
    if (change.time) {
        CTimeT& latest = _pendingTimes[_objectKey(change, _familyOf(change))];
        if (latest < *change.time)
            latest = *change.time;
    }
    _pending.push_back(std::move(change));
}

CReplicationApplier::Change CReplicationApplier::_parse(const std::string& record) const {
    Change change;
    change.family = _family;
    const size_t end = record.find('\n');
    change.recordClass = record.substr(5, end == std::string::npos ? end : end - 5);
    CStringMap keys(false);
    if (end != std::string::npos)
        keys.assign(record.substr(end + 1));
    for (const auto& [key, value] : keys) {
        if (key == "_event_operation")
            change.operation = value;
        else if (key == "_event_server")
            change.server = keys.getLong(key);
        else if (key == "_event_time") {
            CTimeT time(0);
            if (!time.parseDateUTC(value))
                QEL_THROW_STATIC(CException, "CReplicationApplier::_parse",
                                 CMessage("Cannot apply a record of class '%1'.")
                                     << change.recordClass,
                                 CMessage("Invalid event time '%1'.") << value);
            change.time = time;
        } else if (key == "domains" || key == "oid")
            // Domain ids and object ids are this server's own: the object keeps its own here.
            continue;
        else if (key == "query")
            change.queryKind = static_cast<int>(keys.getLong(key));
        else if (key.rfind("query.", 0) == 0)
            change.query.insert(key.substr(6), value);
        // A full copy's record names its object by "q." keys and always replaces what is here.
        else if (key.rfind("q.", 0) == 0)
            change.query.insert(key.substr(2), value);
        else if (key == "_overwrite")
            continue;
        else
            change.object.insert(key, value);
    }
    if (change.operation != "add" && change.operation != "modify" && change.operation != "del")
        QEL_THROW_STATIC(CException, "CReplicationApplier::_parse",
                         CMessage("Cannot apply a record of class '%1'.") << change.recordClass,
                         CMessage("Unknown operation '%1'.") << change.operation);
    change.applied = CAppliedClass::byRecordClass(change.recordClass);
    if (change.applied == nullptr)
        QEL_THROW_STATIC(CException, "CReplicationApplier::_parse",
                         CMessage("Cannot apply a record of class '%1'.") << change.recordClass,
                         CMessage("This host does not keep records of that class."));
    if (!change.applied->names(change.queryKind, change.query))
        QEL_THROW_STATIC(CException, "CReplicationApplier::_parse",
                         CMessage("Cannot apply a record of class '%1'.") << change.recordClass,
                         CMessage("The record's query does not name the object."));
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
    session.dhcp = std::move(dhcp);
    session.context = std::move(context);
    session.initializer = std::move(initializer);
    return session;
}

int CReplicationApplier::_familyOf(const Change& change) {
    if (change.applied->perFamily)
        return change.family;
    if (_genericFamily == 0)
        _genericFamily = change.family;
    return _genericFamily;
}

int CReplicationApplier::_eventFamily(const Change& change) {
    // Records kept once for both families carry no family on their events.
    return change.applied->perFamily ? change.family : 0;
}

std::string CReplicationApplier::_objectKey(const Change& change, int family) {
    return std::to_string(family) + "\n" + change.recordClass + "\n" + change.query.string();
}

bool CReplicationApplier::_older(const Change& change, const CAppliedClass::Object* stored) {
    return change.time && stored != nullptr && stored->modTime() > *change.time;
}

bool CReplicationApplier::_stale(const Change& change) {
    if (!change.time)
        return false;
    const int family = _familyOf(change);
    const auto kept = _pendingTimes.find(_objectKey(change, family));
    if (kept != _pendingTimes.end() && kept->second > *change.time)
        return true;
    Session& session = _session(family);
    _begin(session);
    const CAppliedClass& applied = *change.applied;
    const CAppliedClass::ObjectPtr found =
        applied.find(session.initializer->session(), applied, change.query);
    return _older(change, found.get());
}

void CReplicationApplier::_applyAll(const std::vector<Change>& changes) {
    // One database transaction for the whole received transaction (one per family it names,
    // the generic records in one of them); the bus hears of the changes only once they are
    // committed.
    _published.clear();
    try {
        uint64_t applied = 0;
        for (const Change& change : changes) {
            Session& session = _session(_familyOf(change));
            _begin(session);
            _apply(session, change);
            // A large transaction (a full copy's) shows how far it has gone, now and then.
            if (++applied % kProgressRecords == 0)
                CControllerReport::log(_controller, CException::Info,
                                       CMessage("Applied %1 of %2 records of a replication "
                                                "peer's transaction.")
                                           << applied << static_cast<uint64_t>(changes.size()));
        }
        _endAll(true);
    } catch (...) {
        _endAll(false);
        _published.clear();
        throw;
    }
    std::vector<Published> done;
    done.swap(_published);
    for (const Published& p : done)
        _publish(p);
}

void CReplicationApplier::_apply(Session& session, const Change& change) {
    CPrstDBSession* db = session.initializer->session();
    const CAppliedClass& applied = *change.applied;
    CAppliedClass::ObjectPtr found = applied.find(db, applied, change.query);
    // What changed here after the change was made stays: the change is out of date.
    if (_older(change, found.get()))
        return;
    if (change.operation == "del") {
        if (!found)
            return;
        const int32_t oid = found->oid();
        CGeneralPtr<CQuerySpec> spec = found->querySpec();
        found->record().remove();
        found->record().commit(kPrstArgument, kPrstDBMode);
        _published.push_back(
            {change.recordClass, change.server, oid, "del", spec, _eventFamily(change)});
        return;
    }
    const std::string type = found ? "modify" : "add";
    if (!found)
        found = applied.create(db, applied, &session.context->prstContext());
    const CStringMap before = type == "modify" ? _fields(found->text()) : CStringMap(false);
    CStringMap text(false);
    text.update(change.object);
    found->setText(text.string());
    // The object the fields describe is the one the query names, or the record contradicts
    // itself (another object's fields under this one's query).
    if (!CAppliedClass::matches(*found->querySpec().get(), applied.queryKind, change.query))
        QEL_THROW_STATIC(CException, "CReplicationApplier::_apply",
                         CMessage("Cannot apply a record of class '%1'.") << change.recordClass,
                         CMessage("Its fields name another object than its query."));
    // A change that is here already (a peer sending back what came from here) is neither
    // written nor published again, so that nothing goes round between two peers.
    if (type == "modify" && static_cast<const CStringMap::Base&>(_fields(found->text())) ==
                                static_cast<const CStringMap::Base&>(before))
        return;
    // The stored record's last change is the change's own time, which later changes of the
    // object are compared with.
    if (change.time)
        found->keepModTime(*change.time);
    found->record().commit(kPrstArgument, kPrstDBMode);
    _published.push_back(
        {change.recordClass, change.server, found->oid(), type, found->querySpec(),
         _eventFamily(change)});
}

CStringMap CReplicationApplier::_fields(const std::string& text) {
    CStringMap fields(false);
    fields.assign(text);
    fields.erase("oid");
    fields.erase("mod_time");
    return fields;
}

void CReplicationApplier::_publish(const Published& published) {
    CISystemBusFactory* bus = _bus;
    if (bus == nullptr && _controller != nullptr) {
        const auto found = _controller->findPlugins("CISystemBusFactory");
        if (!found.empty())
            bus = dynamic_cast<CISystemBusFactory*>(found.front());
    }
    if (bus == nullptr)
        return;
    CGeneralPtr<CAppEvent> event(new CPrstObjectEvent(
        published.server, published.type, published.recordClass, published.oid, published.spec,
        published.family));
    CISystemBusFactory::BusPtr handle = bus->bus();
    if (handle.get() != nullptr)
        handle->publish(event, 1);
}

} // namespace qel::host
