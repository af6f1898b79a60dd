// class_b/dhcp/leasecast/CReceiverProcessor.cpp
#include "class_b/dhcp/leasecast/CReceiverProcessor.h"

#include "class_a/prst_generic/CPrstObjectEvent.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/leasecast/CIReplicatedObjectFinder.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CReceiverTLS.h"

#include <cerrno>
#include <cstdlib>

using qel::CException;
using qel::CMessage;
using qel::CStringMap;

namespace {

// In the order the processor tests them.
const char* const kClasses[] = {"account",
                                "user_account",
                                "domain",
                                "domain_group",
                                "option",
                                "vendor_class",
                                "address_binding",
                                "network_binding",
                                "policy",
                                "address_pool",
                                "network_pool",
                                "access_control",
                                "user_access_control",
                                "keyvalue",
                                "historical_packet",
                                "snmp_query",
                                "snmp_query_group",
                                "user_role",
                                "rule"};

bool breaksLine(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

void appendPair(std::string& out, const std::string& key, const std::string& value) {
    out += key;
    out += '=';
    out += value;
    out += '\n';
}

} // namespace

CReceiverProcessor::CReceiverProcessor(CReceiverTLS* state) : _state(state) {}

CReceiverProcessor::~CReceiverProcessor() = default;

bool CReceiverProcessor::isReplicatedClass(const std::string& eventClass) {
    for (const char* c : kClasses)
        if (eventClass == c)
            return true;
    return false;
}

int32_t CReceiverProcessor::instanceNumber(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 0);
    if (end == text.c_str() || errno != 0 || value < INT32_MIN || value > INT32_MAX)
        return 0;
    return static_cast<int32_t>(value);
}

std::string CReceiverProcessor::record(const std::string& recordClass, const std::string& operation,
                                       const qel::CAppEvent& event, const qel::CQuerySpec& query,
                                       const CStringMap& object, int32_t oid) {
    CStringMap head(false);
    head.set("_event_operation", operation);
    head.set("_event_server", std::to_string(event.server()));
    head.set("_event_time", event.time().dateUTC());
    head.set("query", std::to_string(static_cast<unsigned>(query.kind())));
    const uint64_t keys = std::min(query.names().count(), query.values().count());
    for (uint64_t i = 0; i < keys; ++i)
        head.insert("query." + query.names().arg(i), query.values().arg(i));
    std::string out = "sync_" + recordClass + "\n";
    for (const CStringMap* part : {static_cast<const CStringMap*>(&head), &object}) {
        for (const auto& pair : *part) {
            if (breaksLine(pair.first) || breaksLine(pair.second) ||
                pair.first.find('=') != std::string::npos)
                QEL_THROW_STATIC(CException, "CReceiverProcessor::record",
                                 CMessage("Cannot replicate object %1 of class '%2'.")
                                     << oid << recordClass,
                                 CMessage("A key or value holds a line break."));
            appendPair(out, pair.first, pair.second);
        }
    }
    return out;
}

void CReceiverProcessor::process(qel::CGeneralPtr<qel::CAppEvent> event) {
    const std::string& eventClass = event->eventClass();
    if (eventClass == "address_lease" || eventClass == "network_lease") {
        _processLeaseEvent(event);
        return;
    }
    const int32_t oid = instanceNumber(event->instance());
    qel::CPrstObjectEvent* objectEvent = qel::CPrstObjectEvent::fromAppEvent(event);
    if (objectEvent == nullptr || objectEvent->querySpec().get() == nullptr) {
        CLeasecastLog::log(_state->masterController(), CException::Debug,
                           CMessage("The sync module receiver cannot replicate '%1', instance oid "
                                    "%2. Object is not persistent.")
                               << eventClass << event->instance());
        return;
    }
    CStringMap object(false);
    if (event->type() != qel::CAppEvent::eventDel() &&
        _findPresent(object, eventClass, oid).get() == nullptr)
        return;
    const std::string text = record(eventClass, event->type(), *event.get(),
                                    *objectEvent->querySpec().get(), object, oid);
    _state->recordEvent(event->server(), eventClass, text);
}

void CReceiverProcessor::_processLeaseEvent(qel::CGeneralPtr<qel::CAppEvent> event) {
    std::string operation;
    if (event->type() == "obtain")
        operation = "add";
    else if (event->type() == "renew")
        operation = "modify";
    else
        return;
    const std::string recordClass =
        event->eventClass() == "address_lease" ? "address_binding" : "network_binding";
    const int32_t oid = instanceNumber(event->instance());
    CStringMap object(false);
    const qel::CGeneralPtr<qel::CQuerySpec> query = _findPresent(object, recordClass, oid);
    if (query.get() == nullptr)
        return;
    const std::string text =
        record(recordClass, operation, *event.get(), *query.get(), object, oid);
    _state->recordEvent(event->server(), recordClass, text);
}

qel::CGeneralPtr<qel::CQuerySpec>
CReceiverProcessor::_findPresent(CStringMap& map, const std::string& eventClass, int32_t oid) {
    // An object deleted while it is read fails on the records it refers to; read once more, it
    // is no such object. Only that is the normal case: every other failure is the caller's.
    for (int attempt = 0;; ++attempt) {
        try {
            return _findObject(map, eventClass, oid);
        } catch (CException& e) {
            if (e.reason().text() == "No such object.")
                break;
            if (attempt > 0)
                throw;
        }
    }
    // Deleted before the receiver read it: its deletion follows with its own event.
    CLeasecastLog::log(_state->masterController(), CException::Debug,
                       CMessage("The sync module receiver skips '%1', instance oid %2. The "
                                "object is gone.")
                           << eventClass << oid);
    return {};
}

qel::CGeneralPtr<qel::CQuerySpec>
CReceiverProcessor::_findObject(CStringMap& map, const std::string& eventClass, int32_t oid) {
    CIReplicatedObjectFinder* finder = _state->finder();
    if (!isReplicatedClass(eventClass) || finder == nullptr)
        QEL_THROW(CException, "CReceiverProcessor::_findObject",
                  CMessage("Failed to locate record type '%1' with oid %2.") << eventClass << oid,
                  CMessage("Invalid event class."));
    qel::CGeneralPtr<qel::CQuerySpec> query = finder->find(eventClass, oid, map);
    map.erase("oid");
    if (eventClass == "user_role")
        map.erase("domain_oid");
    if (query.get() == nullptr) {
        query = qel::CGeneralPtr<qel::CQuerySpec>(new qel::CQuerySpec(2));
        query->add("OID", std::to_string(oid));
    }
    return query;
}
