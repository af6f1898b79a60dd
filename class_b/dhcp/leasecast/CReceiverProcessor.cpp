// class_b/dhcp/leasecast/CReceiverProcessor.cpp
#include "class_b/dhcp/leasecast/CReceiverProcessor.h"

#include "class_a/extended/CMasterController.h"
#include "class_a/prst_generic/CPrstLastChanges.h"
#include "class_a/prst_generic/CPrstObjectEvent.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/dhcp_database/CLeaseEvent.h"
#include "class_b/dhcp/leasecast/CIReplicatedObjectFinder.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CReceiverTLS.h"
#include "class_b/dhcp/leasecast/CSyncConstants.h"

#include <cerrno>
#include <cstdlib>

namespace qel {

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

// Kept in a table per family: the same object id can name one object of each family.
const char* const kFamilyClasses[] = {
    "option", "vendor_class", "address_binding", "network_binding",
    "policy", "address_pool", "network_pool",    "historical_packet",
    "rule"};

// Names and values are compared by position, so the same pairs in another order count as
// different. Comparing both counts first lets each loop index the two specs with one bound.
bool sameQuery(const qel::CQuerySpec& a, const qel::CQuerySpec& b) {
    if (a.kind() != b.kind() || a.names().count() != b.names().count() ||
        a.values().count() != b.values().count())
        return false;
    for (uint64_t i = 0; i < a.names().count(); ++i)
        if (a.names().arg(i) != b.names().arg(i))
            return false;
    for (uint64_t i = 0; i < a.values().count(); ++i)
        if (a.values().arg(i) != b.values().arg(i))
            return false;
    return true;
}

// Either character counts, a lone carriage return as well as a line feed. In a record a line is
// one pair, so either would split it.
bool breaksLine(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// Writes one "key=value" line without escaping anything, so record() has to check both parts
// before it calls this.
void appendPair(std::string& out, const std::string& key, const std::string& value) {
    out += key;
    out += '=';
    out += value;
    out += '\n';
}

} // namespace

// The state is kept as a raw pointer and not deleted here. Everything read or written goes through
// it, so it must outlive the processor.
CReceiverProcessor::CReceiverProcessor(CReceiverTLS* state) : _state(state) {}

CReceiverProcessor::~CReceiverProcessor() = default;

bool CReceiverProcessor::isReplicatedClass(const std::string& eventClass) {
    for (const char* c : kClasses)
        if (eventClass == c)
            return true;
    return false;
}

// A true result changes three things: _takes() picks the receiver by family instead of by the
// shared-class duty, process() guards against an equal id in the other family, and _keepDeletion()
// stores a family other than 0.
bool CReceiverProcessor::isFamilyClass(const std::string& recordClass) {
    for (const char* c : kFamilyClasses)
        if (recordClass == c)
            return true;
    return false;
}

// Sources are tried from the most direct to the least: the lease's own family, then the one the
// object event states, then an address in its query. An event that is neither a lease nor a
// persistent object event gives 0.
int CReceiverProcessor::eventFamily(const qel::CAppEvent& event) {
    if (const auto* lease = dynamic_cast<const CLeaseEvent*>(&event))
        return lease->protocolFamily().value();
    const auto* object = dynamic_cast<const qel::CPrstObjectEvent*>(&event);
    if (object == nullptr)
        return 0;
    // Any other stated number is treated as "not stated", and the query is looked at next.
    if (object->family() == 4 || object->family() == 6)
        return object->family();
    const qel::CQuerySpec* query = object->querySpec().get();
    if (query == nullptr)
        return 0;
    // Names and values are separate lists, so the shorter one bounds the loop and a name without a
    // value is ignored.
    const uint64_t keys = std::min(query->names().count(), query->values().count());
    for (uint64_t i = 0; i < keys; ++i) {
        // An IPADDR whose text is no valid address is passed over, not treated as an error. The
        // first valid one decides: an IPv6 text gives 6, an IPv4 text 4.
        if (query->names().arg(i) != "IPADDR" ||
            !qel::CIPAddress::isValidText(query->values().arg(i)))
            continue;
        const qel::CIPAddress address(query->values().arg(i));
        return address.family() == qel::CIPAddress::IPV6 ? 6 : 4;
    }
    return 0;
}

// For example, a "domain" change passes only where writesSharedClasses() holds. An "option" change
// of family 6 passes only in the family 6 receiver. An "option" change of unknown family passes in
// every receiver and is sorted out by the lookup in process(), while its deletion, which has
// nothing left to look up, passes only where writesSharedClasses() holds.
bool CReceiverProcessor::_takes(const qel::CAppEvent& event, const std::string& recordClass) const {
    if (!isFamilyClass(recordClass))
        return _state->writesSharedClasses();
    const int family = eventFamily(event);
    if (family != 0)
        return family == _state->family().value();
    // Of an object whose family nothing names, the receiver that finds it writes a change, and
    // one receiver writes its deletion.
    return event.type() != qel::CAppEvent::eventDel() || _state->writesSharedClasses();
}

int32_t CReceiverProcessor::instanceNumber(const std::string& text) {
    // strtol sets errno only on failure, so a value left by an earlier call would otherwise be
    // taken for an overflow.
    errno = 0;
    char* end = nullptr;
    // Base 0 reads "0x1F" as 31 and "010" as 8. Text after the digits is ignored, so "12ab" gives
    // 12.
    const long value = std::strtol(text.c_str(), &end, 0);
    // A number outside 32 bits also gives 0, not a truncated id: "3000000000" becomes 0. The
    // result 0 therefore does not tell a bad text from a real "0".
    if (end == text.c_str() || errno != 0 || value < INT32_MIN || value > INT32_MAX)
        return 0;
    return static_cast<int32_t>(value);
}

// The text starts with the class line, then come the head's pairs, then the object's. A modified
// option from server 2 starts with "sync_option" and has lines such as "_event_operation=modify"
// and "_event_server=2". For a deletion process() passes an empty object, so the record ends after
// the head.
std::string CReceiverProcessor::record(const std::string& recordClass, const std::string& operation,
                                       const qel::CAppEvent& event, const qel::CQuerySpec& query,
                                       const CStringMap& object, int32_t oid) {
    CStringMap head(false);
    head.set("_event_operation", operation);
    head.set("_event_server", std::to_string(event.server()));
    // The object's own last change, which its host stamps no earlier than the one before, is
    // the change's time; a deletion's is the event's.
    qel::CTimeT made = event.time();
    // A "mod_time" that does not parse, or parses to 0, leaves the event's time in place.
    if (object.exists("mod_time")) {
        qel::CTimeT stored(0);
        if (stored.parseDateUTC(object.get("mod_time")) && stored > 0)
            made = stored;
    }
    head.set("_event_time", made.dateUTC());
    head.set("query", std::to_string(static_cast<unsigned>(query.kind())));
    const uint64_t keys = std::min(query.names().count(), query.values().count());
    // The "query." prefix keeps the selecting keys apart from the object's own keys, which are
    // written without a prefix and may have the same names.
    for (uint64_t i = 0; i < keys; ++i)
        head.insert("query." + query.names().arg(i), query.values().arg(i));
    std::string out = "sync_" + recordClass + "\n";
    // The cast gives both list elements the same pointer type; head is not const while object is,
    // and the loop could not deduce the list's type otherwise.
    for (const CStringMap* part : {static_cast<const CStringMap*>(&head), &object}) {
        for (const auto& pair : *part) {
            // A '=' is refused in a key only, since it would move the point where the key ends. In
            // a value it is allowed, as the first '=' of the line has already ended the key.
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

// A change is read back from the store before it is written, while a deletion is built from the
// event alone. Steps that can drop the event come first, so that the lookup runs only for an event
// this receiver takes and some peer wants.
void CReceiverProcessor::process(qel::CGeneralPtr<qel::CAppEvent> event) {
    const std::string& eventClass = event->eventClass();
    if (eventClass == "address_lease" || eventClass == "network_lease") {
        _processLeaseEvent(event);
        return;
    }
    const int32_t oid = instanceNumber(event->instance());
    qel::CPrstObjectEvent* objectEvent = qel::CPrstObjectEvent::fromAppEvent(event);
    // Past this check the event's query is known to exist; the comparison and the record below
    // dereference it without testing again.
    if (objectEvent == nullptr || objectEvent->querySpec().get() == nullptr) {
        CLeasecastLog::log(_state->masterController(), CException::Debug,
                           CMessage("The sync module receiver cannot replicate '%1', instance oid "
                                    "%2. Object is not persistent.")
                               << eventClass << event->instance());
        return;
    }
    if (!_takes(*event.get(), eventClass))
        return;
    // A change no peer's log takes (made on the only peer there is, say) is not read: a stop
    // right after a large copy was applied runs its events at once. A deletion is still kept.
    const bool wanted = _state->anyPeerTakes(eventClass, event->server());
    CStringMap object(false);
    if (event->type() != qel::CAppEvent::eventDel()) {
        if (!wanted)
            return;
        // The lookup fills object; the query it returns serves only for the comparison below, as
        // the record is written with the event's own query.
        const qel::CGeneralPtr<qel::CQuerySpec> found = _findPresent(object, eventClass, oid);
        if (found.get() == nullptr)
            return;
        // Another family's object of the same id is not the one that changed.
        if (isFamilyClass(eventClass) && eventFamily(*event.get()) == 0 &&
            !sameQuery(*found.get(), *objectEvent->querySpec().get())) {
            CLeasecastLog::log(_state->masterController(), CException::Debug,
                               CMessage("The sync module receiver skips '%1', instance oid %2. "
                                        "It is another family's object.")
                                   << eventClass << oid);
            return;
        }
    }
    const qel::CQuerySpec& query = *objectEvent->querySpec().get();
    // Built before the deletion is remembered: if a key or value cannot be written, this throws
    // and nothing has been kept.
    const std::string text = record(eventClass, event->type(), *event.get(), query, object, oid);
    // Does not depend on wanted, so a deletion is remembered here even when no peer's log takes
    // it.
    if (event->type() == qel::CAppEvent::eventDel())
        _keepDeletion(*event.get(), eventClass, query);
    if (wanted)
        _hand(event->server(), eventClass, text, oid);
}

// Shared classes are stored under family 0. For a family class the event's family is used, and if
// it names none, this receiver's own.
void CReceiverProcessor::_keepDeletion(const qel::CAppEvent& event, const std::string& recordClass,
                                       const qel::CQuerySpec& query) {
    CMasterController* controller = _state->masterController();
    const int family = !isFamilyClass(recordClass) ? 0
                       : eventFamily(event) != 0   ? eventFamily(event)
                                                   : static_cast<int>(_state->family().value());
    // A negative server index is replaced by this server's own when there is a controller: -1 on
    // server 3 is stored as 3. Without a controller the negative index stays.
    const int32_t server =
        event.server() >= 0 || controller == nullptr ? event.server() : controller->serverIndex();
    try {
        _state->keepDeletion(recordClass, family, queryText(query), event.time(), server);
    } catch (const CException&) {
        // The peers still get the deletion.
        _state->rollbackTransaction();
        // Reported and not rethrown, so process() goes on to hand the record to the peers. Only
        // CException is handled this way; another exception type leaves process().
        CLeasecastLog::reportCaught(controller);
    }
}

// Pairs up names and values with the same shorter-list bound as record(), so that both name the
// object by the same pairs.
std::string CReceiverProcessor::queryText(const qel::CQuerySpec& query) {
    CStringMap pairs(false);
    const uint64_t keys = std::min(query.names().count(), query.values().count());
    for (uint64_t i = 0; i < keys; ++i)
        pairs.insert(query.names().arg(i), query.values().arg(i));
    return qel::CPrstLastChanges::queryText(pairs, static_cast<int>(query.kind()));
}

// Only "obtain" and "renew" are replicated, as "add" and "modify"; every other lease event is
// dropped here.
void CReceiverProcessor::_processLeaseEvent(qel::CGeneralPtr<qel::CAppEvent> event) {
    std::string operation;
    if (event->type() == "obtain")
        operation = "add";
    else if (event->type() == "renew")
        operation = "modify";
    else
        return;
    // Translated before _takes() is asked, because the binding classes are the ones listed per
    // family; the lease class names would be treated as shared.
    const std::string recordClass =
        event->eventClass() == "address_lease" ? "address_binding" : "network_binding";
    if (!_takes(*event.get(), recordClass) || !_state->anyPeerTakes(recordClass, event->server()))
        return;
    const int32_t oid = instanceNumber(event->instance());
    CStringMap object(false);
    // The lease event brings no query for the record, so here the one found with the binding names
    // the object, unlike in process().
    const qel::CGeneralPtr<qel::CQuerySpec> query = _findPresent(object, recordClass, oid);
    if (query.get() == nullptr)
        return;
    const std::string text =
        record(recordClass, operation, *event.get(), *query.get(), object, oid);
    _hand(event->server(), recordClass, text, oid);
}

// The limit applies to the framed size, not to the bare text, and a record of exactly maxBytes()
// still passes. Nothing is recorded when this throws.
void CReceiverProcessor::_hand(int32_t server, const std::string& recordClass,
                               const std::string& text, int32_t oid) {
    // The published error catalogue gives this method text.
    if (CSyncConstants::framedSize(text) > _state->maxBytes())
        QEL_THROW(CException, "CReceiverProcessor::process",
                  CMessage("Cannot replicate object %1 of class '%2'.") << oid << recordClass,
                  CMessage("It is larger than the %1 bytes of a replicated transaction.")
                      << _state->maxBytes());
    _state->recordEvent(server, recordClass, text);
}

qel::CGeneralPtr<qel::CQuerySpec>
CReceiverProcessor::_findPresent(CStringMap& map, const std::string& eventClass, int32_t oid) {
    // Read in a transaction of the receiver's own session, begun for the events it reads: one
    // begun for every event writes the database's header each time.
    _state->beginTransaction();
    // An object deleted while it is read fails on the records it refers to; read once more, it
    // is no such object. Only that is the normal case: every other failure is the caller's.
    for (int attempt = 0;; ++attempt) {
        // Ends after two passes at most: the first failure is retried, the second is rethrown, and
        // "No such object." leaves the loop on either pass. The reason is compared as exact text,
        // so rewording it where it is thrown would turn a vanished object into an error.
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

// Throws for a class outside the replicated list or when the state has no finder. Otherwise the
// returned query is never null.
qel::CGeneralPtr<qel::CQuerySpec>
CReceiverProcessor::_findObject(CStringMap& map, const std::string& eventClass, int32_t oid) {
    CIReplicatedObjectFinder* finder = _state->finder();
    if (!isReplicatedClass(eventClass) || finder == nullptr)
        QEL_THROW(CException, "CReceiverProcessor::_findObject",
                  CMessage("Failed to locate record type '%1' with oid %2.") << eventClass << oid,
                  CMessage("Invalid event class."));
    qel::CGeneralPtr<qel::CQuerySpec> query = finder->find(eventClass, oid, map);
    // Ids are removed from the map so that they do not reach the record as the object's keys; a
    // user role also loses its domain's id.
    map.erase("oid");
    if (eventClass == "user_role")
        map.erase("domain_oid");
    // When the finder names no query, the object is selected by its id: a query of kind 2 with the
    // single pair OID, for example OID=17.
    if (query.get() == nullptr) {
        query = qel::CGeneralPtr<qel::CQuerySpec>(new qel::CQuerySpec(2));
        query->add("OID", std::to_string(oid));
    }
    return query;
}

} // namespace qel
