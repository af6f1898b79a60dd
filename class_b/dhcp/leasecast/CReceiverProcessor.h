// class_b/dhcp/leasecast/CReceiverProcessor.h
#pragma once
#include "class_a/extended/CAppEvent.h"
#include "class_a/extended/CQuerySpec.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <string>

namespace qel {

class CIReplicatedObjectFinder;
class CReceiverTLS;

/// Turns the event of a changed replicated object into one change record: "sync_" and the
/// class, the event keys and the query keys in byte order, then (unless deleted) the object's
/// own keys in byte order without "oid". Lease events become binding records.
class CReceiverProcessor {
public:
    /// What the processor hands a finished record to.
    using Sink = CReceiverTLS;

    explicit CReceiverProcessor(CReceiverTLS* state);
    virtual ~CReceiverProcessor();

    /// Builds the event's record and hands it to the state; throws without writing anything.
    void process(qel::CGeneralPtr<qel::CAppEvent> event);

    /// The record text, whose "_event_time" is the object's "mod_time" when it has one (else
    /// the event's time); throws when a name or value holds a line break, so that nothing a
    /// value holds can become a second record or a command at the peer.
    static std::string record(const std::string& recordClass, const std::string& operation,
                              const qel::CAppEvent& event, const qel::CQuerySpec& query,
                              const qel::CStringMap& object, int32_t oid);
    /// How a remembered change names the object of the query (qel::CPrstLastChanges): the
    /// query's pairs and its kind under "query", as the console names a record's object.
    static std::string queryText(const qel::CQuerySpec& query);
    /// The event's instance text as a number, in the base its prefix gives; 0 without digits.
    static int32_t instanceNumber(const std::string& text);
    /// Whether the event class is one that the processor can read.
    static bool isReplicatedClass(const std::string& eventClass);
    /// Whether the record class is kept in tables of its own per protocol family.
    static bool isFamilyClass(const std::string& recordClass);
    /// The family (4 or 6) whose tables hold the event's object: the lease's, the one the event
    /// names, or that of the address its query selects by; 0 when nothing says.
    static int eventFamily(const qel::CAppEvent& event);

private:
    /// Whether this receiver writes the event: a change of a class kept per family only in the
    /// receiver of that family, any other change in one receiver only.
    bool _takes(const qel::CAppEvent& event, const std::string& recordClass) const;
    void _processLeaseEvent(qel::CGeneralPtr<qel::CAppEvent> event);
    /// Remembers the deletion the event tells of, as the console remembers those it applies,
    /// so that a peer's older change of the object is stale here and a full copy carries it.
    /// A failure is reported; the deletion still goes to the peers.
    void _keepDeletion(const qel::CAppEvent& event, const std::string& recordClass,
                       const qel::CQuerySpec& query);
    /// Hands the record on; one larger than a peer accepts in a transaction is refused here.
    void _hand(int32_t server, const std::string& recordClass, const std::string& text,
               int32_t oid);
    /// The object's query, or null (logged at debug level) when the object is gone.
    qel::CGeneralPtr<qel::CQuerySpec> _findPresent(qel::CStringMap& map,
                                                   const std::string& eventClass, int32_t oid);
    qel::CGeneralPtr<qel::CQuerySpec> _findObject(qel::CStringMap& map,
                                                  const std::string& eventClass, int32_t oid);

    CReceiverTLS* _state;
};

} // namespace qel
