// host/console/CReplicationApplier.h
#pragma once
#include "class_a/standard/CStringMap.h"
#include "host/console/CConsoleReply.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CISystemBusFactory;
class CMasterController;

namespace qel {
class CPrstContext;
class CPrstGenericInitializer;
} // namespace qel

namespace qel::host {

/// Applies what a replication peer sends to this host's database, as the receiving server
/// does: "begin_transaction" opens a transaction, each change record ("sync_" and the class,
/// then key=value lines) is checked and kept, "end_transaction" applies the kept records in
/// order in one database transaction and "abort_transaction" (or the end of the applier,
/// when the link dropped) drops them; a record that fails rolls back the whole transaction. Each
/// record finds its object by the record's query, then creates, changes or deletes it through the
/// class's factory. Every applied change is published on the system bus with the server index of
/// the origin ("_event_server"), so that this host's replication never sends it back there; a
/// record that changes nothing is neither written nor published. A record outside a transaction is
/// applied at once. The records of classes this host does not keep yet are refused. One thread: the
/// session is its own.
class CReplicationApplier {
public:
    /// The bus may be null: the controller's "CISystemBusFactory" plug-in, when there is one.
    explicit CReplicationApplier(CMasterController* controller, CISystemBusFactory* bus = nullptr);
    ~CReplicationApplier();
    CReplicationApplier(const CReplicationApplier&) = delete;
    CReplicationApplier& operator=(const CReplicationApplier&) = delete;

    CConsoleReply execute(const std::string& command);
    /// Records kept for the open transaction.
    size_t pending() const { return _pending.size(); }
    bool inTransaction() const { return _open; }

private:
    struct Change {
        std::string recordClass;
        std::string operation;
        int32_t server = -1;
        int queryKind = 0;
        CStringMap query{false};
        CStringMap object{false};
    };

    /// Throws when the record is malformed or of a class that is not kept.
    static Change _parse(const std::string& record);
    struct Published {
        Change change;
        int32_t oid;
        std::string type;
    };

    /// In one database transaction: all of them, or none when one fails.
    void _applyAll(const std::vector<Change>& changes);
    void _applyKeyValue(const Change& change);
    void _publish(const Change& change, int32_t oid, const std::string& type);
    void _openSession();
    /// The text form's pairs without "oid" and "mod_time".
    static CStringMap _fields(const std::string& text);

    CMasterController* _controller;
    CISystemBusFactory* _bus;
    bool _open = false;
    std::vector<Change> _pending;
    std::vector<Published> _published;
    std::unique_ptr<CPrstContext> _context;
    std::unique_ptr<CPrstGenericInitializer> _initializer;
};

} // namespace qel::host
