// class_b/dhcp/leasecast/tests/CReceiverSessionTest.cpp
// The receiver on a persistence session of its own, over the host's Firebird plug-in: it reads
// the stored replication peers and the changed objects there.
#include "class_a/extended/tests/support/FakeSystemBus.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPrstObjectEvent.h"
#include "class_b/dhcp/dhcp_database/CPrstReplicatePeer.h"
#include "class_b/dhcp/dhcp_database/tests/support/DHCPFirebirdTest.h"
#include "class_b/dhcp/dhcp_database/tests/support/FakeContext.h"
#include "class_b/dhcp/leasecast/CPublisherTask.h"
#include "class_b/dhcp/leasecast/CReceiverSubscriber.h"
#include "class_b/dhcp/leasecast/CReceiverTLS.h"
#include "class_b/dhcp/leasecast/CReceiverTask.h"
#include "class_b/dhcp/leasecast/CWriterTask.h"
#include "class_b/dhcp/leasecast/tests/support/LeasecastTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>

using namespace qel;
using namespace qel::test;
using leasecast::test::StorageFixture;

using leasecast::test::noPublisher;

namespace {

/// A host context of one family with the services a DHCP session asks for.
class ServedContext : public qel::test::FakeContext {
public:
    ServedContext(CMasterController* controller, int family, FakeSystemBus* bus)
        : FakeContext(controller, family, bus), _familyNumber(family), _busPointer(bus),
          provider(nullptr, family) {
        // Built from this context in the constructor body, so a clone gets a factory tied to
        // itself and not to the context it was cloned from.
        provider.factory = COptionFactoryPtr(new COptionFactory(this));
    }
    // The method is const but has to return a mutable pointer. It points at a member, so it is
    // valid only while this context lives.
    CIDHCPFamilyProvider* familyProvider() const override {
        return const_cast<dhcp::test::TestProvider*>(&provider);
    }
    // Makes a ServedContext again, so that a clone also offers the provider and its option
    // factory. The object comes from new and is the caller's to delete.
    CIDHCPContext* clone() const override {
        ++counts->clones;
        return new ServedContext(controller(), _familyNumber, _busPointer);
    }

private:
    int _familyNumber;
    FakeSystemBus* _busPointer;

public:
    dhcp::test::TestProvider provider;
};

class CReceiverSessionTest : public DHCPFirebirdTest {
protected:
    // The base gets the text of a keyvalue lookup whose three placeholders follow the order of
    // arg_names. COALESCE on both sides lets a null SUBCLASS match an empty one; a plain
    // comparison with null would find no row.
    CReceiverSessionTest()
        : DHCPFirebirdTest("name=keyvalue.class_subclass_key\ngroup=all\n"
                           "arg_names=KCLASS,SUBCLASS,KKEY\narg_types=[__DB_TYPE_STRING__],"
                           "[__DB_TYPE_STRING__],[__DB_TYPE_STRING__]\n"
                           "statement=SELECT * FROM <<TABLE>> WHERE KCLASS = ? AND "
                           "COALESCE(SUBCLASS, '') = COALESCE(CAST(? AS VARCHAR(255)), '') AND "
                           "KKEY = ? ORDER BY PK\ncursor_num=3001\n\n") {}
    void SetUp() override {
        DHCPFirebirdTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
        // checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Peer folders appear below this one: logdir "b" becomes sync/b.
        std::filesystem::create_directory(_dir.path("sync"));
        setUpPersistence({"CPrstSecuredObjectImpl", "CPrstKeyValue", "CPrstReplicatePeer"}, 6);
    }
    // Commits the peer before returning, so that the receiver can read the row on its own session.
    // The returned oid is what later events name it by.
    int32_t storedPeer(const std::string& text) {
        auto made = fresh<CPrstReplicatePeer>(CPrstReplicatePeer::peersTable());
        made->string(text);
        made->commit(kPrstArgument, kPrstDBMode);
        return made->oid();
    }
    int32_t storedKeyValue(const std::string& text) {
        auto made = fresh<CPrstKeyValue>(CPrstKeyValue::keyValuesTable());
        made->string(text);
        made->commit(kPrstArgument, kPrstDBMode);
        return made->oid();
    }
    /// Runs the function on the task's thread after everything queued before it.
    static void after(qel::CICommandQueueTask& task, std::function<void()> work = {}) {
        // Shared with the command, so that one that runs only after the wait has timed out still
        // writes to a live flag.
        auto done = std::make_shared<std::atomic<bool>>(false);
        task.sendCommand(
            qel::CICommandQueueTask::CommandPtr(new FunctionCommand([done, work](int32_t) {
                // The default work is empty, and calling an empty std::function would throw.
                if (work)
                    work();
                *done = true;
            })));
        ASSERT_TRUE(StorageFixture::eventually([&] { return done->load(); }));
    }
};

TEST_F(CReceiverSessionTest, ReadsTheStoredPeersAndTheChangedObjects) {
    // Stored disabled at first: the start must create its folder all the same, and only the later
    // modify event lets it take records.
    const int32_t peer =
        storedPeer("classes=keyvalue\ntarget=10.0.0.2\nlogdir=b\nconsole_user=sync\n"
                   "console_pass=p\nenabled=false\n");
    const int32_t kv = storedKeyValue("class=c\nsubclass=s\nkey=k\nvalue=v\n");
    FakeSystemBus bus;
    ServedContext context(&_master, 6, &bus);
    CWriterTask writer(&_master, noPublisher);
    ASSERT_EQ(writer.run(), 0);
    {
        // No peer source or finder is passed, so peers and objects come from the database. The
        // inner scope ends the receiver before the writer it points to is stopped.
        CReceiverTask receiver(&context, nullptr, &writer);
        const int started = receiver.run();
        ASSERT_EQ(started, 0) << ::testing::PrintToString(_master.recorder.lines("prst_generic"));
        // The stored peer was added at start.
        after(writer);
        EXPECT_TRUE(std::filesystem::is_directory(_dir.path("sync/b")));
        // Taken from disabled to enabled, so that it takes records.
        closeSetUps();
        setUpPersistence({"CPrstSecuredObjectImpl", "CPrstKeyValue", "CPrstReplicatePeer"}, 6);
        {
            // The block lets go of the peer once it is committed. The event below carries just the
            // class and oid, so the new enabled flag must already be stored when the receiver
            // reads the row.
            auto stored = byOID<CPrstReplicatePeer>(peer);
            ASSERT_NE(stored, nullptr);
            stored->string("classes=keyvalue\ntarget=10.0.0.2\nlogdir=b\nconsole_user=sync\n"
                           "console_pass=p\nenabled=true\n");
            stored->commit(kPrstArgument, kPrstDBMode);
        }
        FakeSystemBus::deliverTo(receiver.state().subscriber(),
                                 CGeneralPtr<CAppEvent>(new CAppEvent(0, "modify", "replicate_peer",
                                                                      std::to_string(peer))));
        CGeneralPtr<CQuerySpec> spec(new CQuerySpec(2));
        spec->add("OID", std::to_string(kv));
        // Delivered after the peer's event: in the other order the peer would still be disabled
        // and would take no record. Server 2 returns as "_event_server=2".
        FakeSystemBus::deliverTo(
            receiver.state().subscriber(),
            CGeneralPtr<CAppEvent>(new CPrstObjectEvent(2, "modify", "keyvalue", kv, spec)));
        // Runs behind both events on the receiver's thread, so they are handled before the stop.
        after(receiver);
        receiver.stop();
    }
    writer.stop();
    // Read only after the writer has stopped. The test never rotates the log itself, so the
    // numbered file has to exist by then.
    const std::string log = StorageFixture::read(_dir.path("sync/b/000000000000-transactions.log"));
    // The context's family gives "set_context=6". The match ends before the event time, which
    // changes from run to run, and the next check takes up again at the query.
    EXPECT_NE(log.find("set_context=6\n\nsync_keyvalue\n_event_operation=modify\n"
                       "_event_server=2\n"),
              std::string::npos)
        << log;
    // The stored text named neither domains nor enabled, so these lines show that the record is
    // built from the object read back. Keys are in byte order, which puts subclass and value after
    // the matched part.
    EXPECT_NE(log.find("query=2\nquery.OID=" + std::to_string(kv) +
                       "\nclass=c\ndomains=Administrators,Observers\nenabled=true\nkey=k\n"),
              std::string::npos)
        << log;
    // The object's id may appear only in the query line, not as a key of its own.
    EXPECT_EQ(log.find("\noid="), std::string::npos) << log;
}

} // namespace
