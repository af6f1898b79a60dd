// host/console/CReplicationApplier.h
#pragma once
#include "class_a/extended/CQuerySpec.h"
#include "class_a/prst_generic/CPrstLastChanges.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/CTimeT.h"
#include "host/console/CAppliedClass.h"
#include "host/console/CConsoleReply.h"
#include "host/console/CIReplicatedWrite.h"
#include "host/console/CReplicatedBindingAdd.h"
#include "host/console/CReplicatedKeyValueAdd.h"
#include "host/console/CReplicatedObjectWrite.h"
#include "host/console/CReplicationDomainCache.h"
#include "host/console/CReplicationLookUp.h"
#include "host/console/CReplicationPublisher.h"
#include "host/console/CReplicationTransaction.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel {

class CISystemBusFactory;
class CMasterController;
class CMessage;
class CPrstDHCPInitializer;
} // namespace qel

namespace qel::host {

namespace test {
class CReplicationApplierProbe;
} // namespace test

class CHostDHCPContext;
class CHostPrstContext;

/// Applies what a replication peer sends to this host's database, as the receiving server
/// does: "begin_transaction" opens a transaction, each change record ("sync_" and the class,
/// then key=value lines) is checked and applied as it arrives in one database transaction (one
/// per protocol family they name, each family's records on its own session), which
/// "end_transaction" commits and "abort_transaction" (or the end of the applier, when the link
/// dropped) rolls back; a record that fails rolls back the whole transaction, and so does a
/// transaction open longer than "rconsole.transaction.timeout" seconds. Each
/// record finds its object by the record's query ("query." keys, or "q." keys in a full copy's
/// records), never by an object id (ids are each server's own: a record's "oid" is not
/// applied), then creates, changes or deletes it through the class's factory; a record whose
/// fields name another object than its query is refused. A record whose "_event_time" is older
/// than the stored object's last change ("mod_time"), or than a change kept before it for the
/// same object, is answered "stale" and not applied, whatever its operation; of an equal time, the
/// change of the higher server index is stale (supersedes), and an applied change stores its
/// event time as the object's last change, also one that leaves the object's fields as they
/// are. A record without a time is a change made here: the object's last change becomes the
/// later of the clock and one second past the stored one.
/// A deletion is remembered (CPrstLastChanges) with its time and server for "sync.tombstone.days"
/// days (those older are forgotten when the first session opens): an add or modify of an
/// absent object that is older than its kept deletion is stale too. A peer's applied change is
/// remembered as well, so that of two changes of the same time the stored one's server is known. The
/// generic records, which both families share, go to one session per received transaction.
/// Every applied change is published on the system bus with the server index of
/// the origin ("_event_server"), so that this host's replication never sends it back there; a
/// record that changes nothing is neither written nor published. A record outside a transaction is
/// applied at once. The records of classes this host does not keep (CAppliedClass) are refused.
/// A family's session is opened on first use, with the family's definition files. An open
/// transaction holds at most maxPendingRecords records and maxPendingBytes bytes of record text
/// (or what the host's settings keyMaxRecords and keyMaxBytes say): one over refuses the whole
/// transaction (nothing of it is applied, the failure is logged) and every record after it until
/// the peer begins again. One thread: the sessions are its own. Its pieces: the transaction's
/// state (CReplicationTransaction), the look-up a stale check leaves for the apply
/// (CReplicationLookUp), the domain checks of the write paths (CReplicationDomainCache), the
/// write paths themselves (CIReplicatedWrite) and the queue of changes to publish
/// (CReplicationPublisher).
class CReplicationApplier {
public:
    /// Room for a re-sync of a class of 100,000 objects, each of about a kilobyte, in one
    /// transaction.
    static constexpr size_t maxPendingRecords = 250000;
    static constexpr size_t maxPendingBytes = size_t{256} << 20;
    /// Sequence values a session takes at once for the keys of the objects it adds.
    static constexpr uint32_t kKeyBlock = 64;
    /// Every this many records applied of one transaction, its progress is logged.
    static constexpr uint64_t kProgressRecords = 10000;
    /// The host's settings for the two limits; absent, the constants above hold.
    static const char* keyMaxRecords() { return "rconsole.replication.max_records"; }
    static const char* keyMaxBytes() { return "rconsole.replication.max_bytes"; }
    /// Seconds a transaction may stay open ("rconsole.transaction.timeout").
    static constexpr uint32_t kDefaultTransactionTimeout = 600;
    static constexpr uint32_t kLongestTransactionTimeout = 86400;
    /// How long a record waits for another session's transaction that holds its object.
    static constexpr std::chrono::seconds kHoldWait{10};
    /// Ends the refusal of a record or transaction that met another session's change of the
    /// same object (CIDBFacade::conflictFailure, CReplicationObjectLocks); ends as the peers'
    /// publisher expects of it.
    static constexpr const char* kConflict =
        "Another session changed the same object at the same time; send it again later.";

    /// The bus may be null: the controller's "CISystemBusFactory" plug-in, when there is one.
    /// A plain add of a new key/value or address binding is written from its fields
    /// (CReplicatedKeyValueAdd, CReplicatedBindingAdd) rather than through its persistent
    /// object; the two give the same rows.
    /// Throws when a limit's setting is not a number from 1 to 4294967295.
    explicit CReplicationApplier(CMasterController* controller, CISystemBusFactory* bus = nullptr);
    ~CReplicationApplier();
    CReplicationApplier(const CReplicationApplier&) = delete;
    CReplicationApplier& operator=(const CReplicationApplier&) = delete;

    CConsoleReply execute(const std::string& command);
    /// The bytes an open transaction may hold, and so the most of one record.
    size_t maxBytes() const { return _transaction.maxBytes(); }
    /// The order of changes, the same on every host: whether a change made at the time on the
    /// server comes before the stored one (made at the stored time on the stored server), so
    /// that it is stale. The later time comes after; of two made at the same time (times have
    /// whole seconds), the one of the lower server index comes after, so that it stays.
    static bool supersedes(const CTimeT& storedTime, int32_t storedServer, const CTimeT& time,
                           int32_t server);
    bool inTransaction() const { return _transaction.open(); }
    /// When the open transaction reaches its age limit; none without one.
    std::optional<std::chrono::steady_clock::time_point> deadline() const {
        return _transaction.deadline();
    }
    /// Past the deadline: rolls the open transaction back, logs it and refuses its later
    /// records until the peer aborts or begins again.
    void expire();
    /// The session ends for having sent nothing for the seconds ("rconsole.idle_time_out"):
    /// rolls the open transaction back and logs it.
    void endIdle(uint32_t seconds);
    /// How the logs name the applier's console session.
    void setSessionName(std::string name) { _sessionName = std::move(name); }

private:
    friend class test::CReplicationApplierProbe;

    struct Change {
        const CAppliedClass* applied = nullptr;
        int family = 4;
        std::string recordClass;
        std::string operation;
        int32_t server = -1;
        /// When the change was made at its origin, when the record says.
        std::optional<CTimeT> time;
        int queryKind = 0;
        CStringMap query{false};
        CStringMap object{false};
        /// The query's text, and the query as a kept change names it (_changeQuery).
        std::string queryText;
        std::string changeQuery;
    };

    /// Throws when the record is malformed or of a class that is not kept.
    Change _parse(const std::string& text) const;
    struct Session {
        /// The family's services, read from its definition files, under its records' context.
        std::unique_ptr<CHostDHCPContext> dhcp;
        std::unique_ptr<CHostPrstContext> context;
        std::unique_ptr<CPrstDHCPInitializer> initializer;
        bool inTransaction = false;
    };

    /// In one database transaction per family: all of them, or none when one fails.
    void _applyAll(const std::vector<Change>& changes);
    /// Commits the open database transactions and publishes what they changed.
    void _commit();
    void _apply(Session& session, const Change& change);
    /// Holds the change's object for this applier's transaction (CReplicationObjectLocks);
    /// throws when another session's transaction holds it past kHoldWait.
    void _hold(const Change& change);
    /// The stored object a change names, as the stale check found it or looked up anew; with
    /// none, the change kept of the object comes with it.
    CReplicationLookUp::Found _lookUp(CPrstDBSession* db, const Change& change);
    /// The family whose session a change is applied on.
    int _familyOf(const Change& change) {
        return _transaction.familyOf(*change.applied, change.family);
    }
    /// Opens the session's database transaction unless it is open.
    void _begin(Session& session);
    /// Ends every open database transaction: committed, or rolled back. A commit that fails
    /// rolls back the transactions not committed yet and throws, saying so.
    void _endAll(bool commit);
    /// True when the stored object (or a change kept before it in the open transaction)
    /// changed after the change was made.
    bool _stale(const Change& change);
    static std::string _objectKey(const Change& change, int family);
    /// True when a stored object's last change comes after the change.
    bool _older(const Change& change, const CAppliedClass::Object* stored,
                CPrstDBSession* db) const;
    /// This host's server index, which its own changes carry.
    int32_t _ownServer() const;
    /// Refuses the deletion of a built-in domain (its object stored here).
    static void _refuseBuiltInDeletion(const Change& change, const CAppliedClass::Object* stored);
    /// The change to publish of an object, under its `CQuerySpec`.
    static CReplicationPublisher::Published _toPublish(const Change& change, int32_t oid,
                                                       const std::string& type,
                                                       const CQuerySpec& spec, const CTimeT& time);
    static int _eventFamily(const Change& change);
    Session& _session(int family);
    /// Applies a record in the open transaction, or refuses the transaction over the limits.
    void _keep(const Change& change, size_t bytes);
    void _dropTransaction();
    /// Logs at warning level that the open transaction was rolled back, for the reason.
    void _logRollback(const CMessage& reason);
    /// How a kept change names the change's object (CPrstLastChanges).
    static const std::string& _changeQuery(const Change& change);

    CMasterController* _controller;
    std::string _sessionName = "(unnamed)";
    CReplicationTransaction _transaction;
    int _family = 4;
    /// The days a change is remembered (CPrstLastChanges::keyDays).
    uint32_t _deletionDays = CPrstLastChanges::defaultDays;
    /// Set once the deletions past those days were forgotten.
    bool _purged = false;
    /// Whether the fast adds take their changes, and the records they wrote (for the tests).
    bool _bulkAdds = true;
    uint64_t _bulkAdded = 0;
    /// The write paths, asked in this order: the fast adds (when on), then the usual path.
    CReplicatedKeyValueAdd _keyValueAdd;
    CReplicatedBindingAdd _bindingAdd{4};
    CReplicatedBindingAdd _binding6Add{6};
    CReplicatedObjectWrite _usualWrite;
    CReplicationDomainCache _domains;
    CReplicationLookUp _looked;
    std::vector<Session*> _used;
    CReplicationPublisher _publisher;
    std::map<int, Session> _sessions;
};

} // namespace qel::host
