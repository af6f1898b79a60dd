// host/console/CReplicationApplier.h
#pragma once
#include "class_a/extended/CQuerySpec.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/CTimeT.h"
#include "host/console/CAppliedClass.h"
#include "host/console/CConsoleReply.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CISystemBusFactory;
class CMasterController;

class CPrstDHCPInitializer;

namespace qel::host {

class CHostDHCPContext;
class CHostPrstContext;

/// Applies what a replication peer sends to this host's database, as the receiving server
/// does: "begin_transaction" opens a transaction, each change record ("sync_" and the class,
/// then key=value lines) is checked and kept, "end_transaction" applies the kept records in
/// order in one database transaction (one per protocol family they name, each family's records
/// on its own session) and "abort_transaction" (or the end of the applier,
/// when the link dropped) drops them; a record that fails rolls back the whole transaction. Each
/// record finds its object by the record's query ("query." keys, or "q." keys in a full copy's
/// records), never by an object id (ids are each server's own: a record's "oid" is not
/// applied), then creates, changes or deletes it through the class's factory; a record whose
/// fields name another object than its query is refused. A record whose "_event_time" is older
/// than the stored object's last change ("mod_time"), or than a change kept before it for the
/// same object, is answered "stale" and not applied, whatever its operation; an equal time
/// applies, and an applied change stores its event time as the object's last change. The
/// generic records, which both families share, go to one session per received transaction.
/// Every applied change is published on the system bus with the server index of
/// the origin ("_event_server"), so that this host's replication never sends it back there; a
/// record that changes nothing is neither written nor published. A record outside a transaction is
/// applied at once. The records of classes this host does not keep (CAppliedClass) are refused.
/// A family's session is opened on first use, with the family's definition files. An open
/// transaction holds at most maxPendingRecords records and maxPendingBytes bytes of record text
/// (or what the host's settings keyMaxRecords and keyMaxBytes say): one over refuses the whole
/// transaction (nothing of it is applied, the failure is logged) and every record after it until
/// the peer begins again. One thread: the sessions are its own.
class CReplicationApplier {
public:
    /// Room for a re-sync of a class of 100,000 objects, each of about a kilobyte, in one
    /// transaction.
    static constexpr size_t maxPendingRecords = 250000;
    static constexpr size_t maxPendingBytes = size_t{256} << 20;
    /// Every this many records applied of one transaction, its progress is logged.
    static constexpr uint64_t kProgressRecords = 10000;
    /// The host's settings for the two limits; absent, the constants above hold.
    static const char* keyMaxRecords() { return "rconsole.replication.max_records"; }
    static const char* keyMaxBytes() { return "rconsole.replication.max_bytes"; }

    /// The bus may be null: the controller's "CISystemBusFactory" plug-in, when there is one.
    /// Throws when a limit's setting is not a number from 1 to 4294967295.
    explicit CReplicationApplier(CMasterController* controller, CISystemBusFactory* bus = nullptr);
    ~CReplicationApplier();
    CReplicationApplier(const CReplicationApplier&) = delete;
    CReplicationApplier& operator=(const CReplicationApplier&) = delete;

    CConsoleReply execute(const std::string& command);
    /// Lower limits for tests; the defaults are the constants above.
    void setLimits(size_t records, size_t bytes) {
        _maxRecords = records;
        _maxBytes = bytes;
    }
    /// Records kept for the open transaction.
    size_t pending() const { return _pending.size(); }
    bool inTransaction() const { return _open; }

private:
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
    };

    /// Throws when the record is malformed or of a class that is not kept.
    Change _parse(const std::string& record) const;
    struct Published {
        std::string recordClass;
        int32_t server;
        int32_t oid;
        std::string type;
        CGeneralPtr<CQuerySpec> spec;
        int family;
    };
    struct Session {
        /// The family's services, read from its definition files, under its records' context.
        std::unique_ptr<CHostDHCPContext> dhcp;
        std::unique_ptr<CHostPrstContext> context;
        std::unique_ptr<CPrstDHCPInitializer> initializer;
        bool inTransaction = false;
    };

    /// In one database transaction per family: all of them, or none when one fails.
    void _applyAll(const std::vector<Change>& changes);
    void _apply(Session& session, const Change& change);
    /// The family whose session a change is applied on: its own, or for a class both families
    /// share the one that such changes of the open transaction use, so that one database
    /// transaction holds them all.
    int _familyOf(const Change& change);
    /// Opens the session's database transaction unless it is open.
    void _begin(Session& session);
    /// Ends every open database transaction: committed, or rolled back.
    void _endAll(bool commit);
    /// True when the stored object (or a change kept before it in the open transaction)
    /// changed after the change was made.
    bool _stale(const Change& change);
    static std::string _objectKey(const Change& change, int family);
    /// True when a stored object changed after the change was made.
    static bool _older(const Change& change, const CAppliedClass::Object* stored);
    void _publish(const Published& published);
    static int _eventFamily(const Change& change);
    Session& _session(int family);
    /// Keeps a record of the open transaction, or refuses the transaction over the limits.
    void _keep(Change change, size_t bytes);
    void _dropTransaction();
    /// The text form's pairs without "oid" and "mod_time".
    static CStringMap _fields(const std::string& text);

    CMasterController* _controller;
    CISystemBusFactory* _bus;
    bool _open = false;
    /// Set when a transaction went over the limits: its later records are refused too.
    bool _overflowed = false;
    /// Set when a record failed inside a transaction: the records the peer sent after it,
    /// before it learnt of the failure, are refused until its abort or next begin.
    bool _refused = false;
    int _family = 4;
    size_t _maxRecords = maxPendingRecords;
    size_t _maxBytes = maxPendingBytes;
    size_t _pendingBytes = 0;
    std::vector<Change> _pending;
    /// The latest time of a kept change, per object of the open transaction.
    std::map<std::string, CTimeT> _pendingTimes;
    /// The family whose session the open transaction's generic records use; 0 before one.
    int _genericFamily = 0;
    std::vector<Session*> _used;
    std::vector<Published> _published;
    std::map<int, Session> _sessions;
};

} // namespace qel::host
