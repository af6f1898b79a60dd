// host/console/CReplicationApplier.cpp
#include "host/console/CReplicationApplier.h"

#include "class_a/extended/CISystemBusFactory.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/prst_generic/CPrstGenericInitializer.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPrstObjectEvent.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <memory>

namespace qel::host {

namespace {

constexpr int kKeyValueQuery = 134;

std::string chomped(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

CReplicationApplier::CReplicationApplier(CMasterController* controller, CISystemBusFactory* bus)
    : _controller(controller), _bus(bus) {}

CReplicationApplier::~CReplicationApplier() {
    // A link that dropped inside a transaction applies nothing of it.
    _pending.clear();
    if (_initializer) {
        try {
            _initializer->close();
        } catch (...) {
        }
    }
}

CConsoleReply CReplicationApplier::execute(const std::string& command) {
    const std::string text = chomped(command);
    try {
        if (text == "begin_transaction") {
            if (_open)
                return CConsoleReply::refuse("A transaction is open already.");
            _open = true;
            _pending.clear();
            return CConsoleReply::acknowledge();
        }
        if (text == "abort_transaction") {
            _open = false;
            _pending.clear();
            return CConsoleReply::acknowledge();
        }
        if (text == "end_transaction") {
            if (!_open)
                return CConsoleReply::refuse("No transaction is open.");
            std::vector<Change> changes;
            changes.swap(_pending);
            _open = false;
            _applyAll(changes);
            return CConsoleReply::acknowledge();
        }
        if (text.rfind("set_context=", 0) == 0 && text.find('\n') == std::string::npos) {
            const std::string family = text.substr(12);
            if (family != "4" && family != "6")
                return CConsoleReply::refuse("Unknown protocol family '" + family + "'.");
            return CConsoleReply::acknowledge();
        }
        if (text.rfind("sync_", 0) == 0) {
            Change change = _parse(text);
            if (_open)
                _pending.push_back(std::move(change));
            else
                _applyAll({change});
            return CConsoleReply::acknowledge();
        }
        return CConsoleReply::refuse("Unknown replication command.");
    } catch (CException& e) {
        // What failed inside a transaction ends it: the peer sends the whole log again.
        _open = false;
        _pending.clear();
        return CConsoleReply::refuse(e.text());
    }
}

CReplicationApplier::Change CReplicationApplier::_parse(const std::string& record) {
    Change change;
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
        else if (key == "_event_time" || key == "domains")
            // Domain ids are this server's own; the object keeps the domains it has here.
            continue;
        else if (key == "query")
            change.queryKind = static_cast<int>(keys.getLong(key));
        else if (key.rfind("query.", 0) == 0)
            change.query.insert(key.substr(6), value);
        else
            change.object.insert(key, value);
    }
    if (change.operation != "add" && change.operation != "modify" && change.operation != "del")
        QEL_THROW_STATIC(CException, "CReplicationApplier::_parse",
                         CMessage("Cannot apply a record of class '%1'.") << change.recordClass,
                         CMessage("Unknown operation '%1'.") << change.operation);
    if (change.recordClass != "keyvalue")
        QEL_THROW_STATIC(CException, "CReplicationApplier::_parse",
                         CMessage("Cannot apply a record of class '%1'.") << change.recordClass,
                         CMessage("This host does not keep records of that class."));
    if (change.queryKind != kKeyValueQuery || !change.query.exists("KCLASS") ||
        !change.query.exists("KKEY"))
        QEL_THROW_STATIC(CException, "CReplicationApplier::_parse",
                         CMessage("Cannot apply a record of class '%1'.") << change.recordClass,
                         CMessage("The record's query does not name the object."));
    return change;
}

void CReplicationApplier::_openSession() {
    if (_initializer)
        return;
    _context = std::make_unique<CPrstContext>(nullptr);
    _context->setController(new CPrstController(_controller));
    auto initializer = std::make_unique<CPrstGenericInitializer>();
    // A new secured object writes its domain membership, which refers to the domains' tables.
    initializer->init(_context.get(), 2, 0, 30, false,
                      {"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstKeyValue"});
    _initializer = std::move(initializer);
}

void CReplicationApplier::_applyAll(const std::vector<Change>& changes) {
    _openSession();
    // One database transaction for the whole received transaction; the bus hears of the
    // changes only once they are committed.
    CPrstDBProxy* proxy = (*_initializer->session())[CPrstKeyValue::keyValuesTable()];
    proxy->beforeTableWork(0, false);
    _published.clear();
    try {
        for (const Change& change : changes)
            _applyKeyValue(change);
    } catch (...) {
        proxy->afterTableFailure();
        _published.clear();
        throw;
    }
    proxy->afterTableWork();
    std::vector<Published> done;
    done.swap(_published);
    for (const Published& p : done)
        _publish(p.change, p.oid, p.type);
}

void CReplicationApplier::_applyKeyValue(const Change& change) {
    CPrstDBSession* session = _initializer->session();
    CPrstKeyValue probe(_context.get(), true);
    std::unique_ptr<CPrstKeyValue> found;
    {
        auto list = CPrstKeyValue::selectByClassSubclassKey(probe, change.query.get("KCLASS"),
                                                            change.query.get("SUBCLASS"),
                                                            change.query.get("KKEY"), 6, 2);
        for (CPrstKeyValue* object : *list) {
            if (!found)
                found.reset(object);
            else
                delete object;
        }
    }
    if (change.operation == "del") {
        if (!found)
            return;
        const int32_t oid = found->oid();
        found->remove();
        found->commit(2, 6);
        _published.push_back({change, oid, "del"});
        return;
    }
    const std::string type = found ? "modify" : "add";
    if (!found)
        found.reset(CPrstUserClassFactory<CPrstKeyValue>(session).createNew(
            CPrstKeyValue::prstClassName(), CPrstKeyValue::keyValuesTable(), 0,
            new CPrstKeyValue(_context.get())));
    const CStringMap before = type == "modify" ? _fields(found->string()) : CStringMap(false);
    CStringMap text(false);
    text.update(change.object);
    found->string(text.string());
    // A change that is here already (a peer sending back what came from here) is neither
    // written nor published again, so that nothing goes round between two peers.
    if (type == "modify" && static_cast<const CStringMap::Base&>(_fields(found->string())) ==
                                static_cast<const CStringMap::Base&>(before))
        return;
    found->commit(2, 6);
    _published.push_back({change, found->oid(), type});
}

CStringMap CReplicationApplier::_fields(const std::string& text) {
    CStringMap fields(false);
    fields.assign(text);
    fields.erase("oid");
    fields.erase("mod_time");
    return fields;
}

void CReplicationApplier::_publish(const Change& change, int32_t oid, const std::string& type) {
    CISystemBusFactory* bus = _bus;
    if (bus == nullptr && _controller != nullptr) {
        const auto found = _controller->findPlugins("CISystemBusFactory");
        if (!found.empty())
            bus = dynamic_cast<CISystemBusFactory*>(found.front());
    }
    if (bus == nullptr)
        return;
    CGeneralPtr<CQuerySpec> spec(new CQuerySpec(kKeyValueQuery));
    spec->add("KCLASS", change.query.get("KCLASS"));
    spec->add("SUBCLASS", change.query.get("SUBCLASS"));
    spec->add("KKEY", change.query.get("KKEY"));
    CGeneralPtr<CAppEvent> event(
        new CPrstObjectEvent(change.server, type, change.recordClass, oid, spec));
    CISystemBusFactory::BusPtr handle = bus->bus();
    if (handle.get() != nullptr)
        handle->publish(event, 1);
}

} // namespace qel::host
