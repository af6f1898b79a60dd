// class_b/dhcp/leasecast/tests/CReceiverResyncTest.cpp
// Which replication peers a receiver hands to the re-sync task, and a re-sync left unfinished
// when the plug-in stopped, started again from nothing.
#include "class_a/extended/tests/support/FakeSystemBus.h"
#include "class_b/dhcp/dhcp_database/tests/support/FakeContext.h"
#include "class_b/dhcp/dhcp_database/tests/support/FakePeerSource.h"
#include "class_b/dhcp/leasecast/CLeasecastFactory.h"
#include "class_b/dhcp/leasecast/CReceiverSubscriber.h"
#include "class_b/dhcp/leasecast/CReceiverTLS.h"
#include "class_b/dhcp/leasecast/CReceiverTask.h"
#include "class_b/dhcp/leasecast/CResyncSubTask.h"
#include "class_b/dhcp/leasecast/CResyncTLS.h"
#include "class_b/dhcp/leasecast/CResyncTask.h"
#include "class_b/dhcp/leasecast/CWriterTask.h"
#include "class_b/dhcp/leasecast/tests/support/FakeObjectFinder.h"
#include "class_b/dhcp/leasecast/tests/support/CLeasecastFactoryProbe.h"
#include "class_b/dhcp/leasecast/tests/support/LeasecastTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace qel;

using leasecast::test::noPublisher;
using leasecast::test::CLeasecastFactoryProbe;
using leasecast::test::StorageFixture;
using namespace qel::test;

namespace fs = std::filesystem;

namespace {

/// The jobs the re-sync task was given, served at once without a sub-task.
struct JobLog {
    std::vector<std::string> jobs;
    std::mutex lock;
    CResyncTLS::SubTaskMaker maker() {
        return [this](const CResyncJob& job, std::unique_ptr<CResyncSubTask>&) {
            std::lock_guard<std::mutex> guard(lock);
            jobs.push_back(job.peer().logdir() + "#" + std::to_string(job.number()));
            return 0;
        };
    }
    std::vector<std::string> taken() {
        std::lock_guard<std::mutex> guard(lock);
        return jobs;
    }
};

TEST(ReceiverResync, NewEnabledPeersAndUnfinishedCopiesAreResynchronised) {
    StorageFixture f;
    for (const char* dir : {"kept", "unfinished", "unfinished/resync"})
        fs::create_directory(f.peerFolder(dir));
    FakeSystemBus bus;
    FakeContext context(&f.controller, 4, &bus);
    auto peers = std::make_shared<FakePeerSource>();
    peers->set({"target=fresh\nlogdir=fresh\noid=1\nclasses=*\nenabled=true\n",
                "target=off\nlogdir=off\noid=2\nclasses=*\nenabled=false\n",
                "target=kept\nlogdir=kept\noid=3\nclasses=*\nenabled=true\n",
                "target=unfinished\nlogdir=unfinished\noid=4\nclasses=*\nenabled=false\n"});
    JobLog log;
    CWriterTask writer(&f.controller, noPublisher);
    ASSERT_EQ(writer.run(), 0);
    CResyncTask resync(&f.controller, log.maker());
    ASSERT_EQ(resync.run(), 0);
    {
        CReceiverTask receiver(&context, nullptr, &writer, peers,
                               std::make_shared<leasecast::test::FakeObjectFinder>(), &resync);
        ASSERT_EQ(receiver.run(), 0);
        ASSERT_TRUE(StorageFixture::eventually([&] { return log.taken().size() >= 2; }));
        // A new enabled peer, and one whose copy did not finish, whatever its flag; the writer
        // made the new peer's folder first.
        EXPECT_EQ(log.taken(), (std::vector<std::string>{"fresh#1", "unfinished#1"}));
        EXPECT_TRUE(fs::is_directory(f.peerFolder("fresh")));
        EXPECT_FALSE(fs::exists(f.peerFolder("off/resync")));
        // A peer added later gets its copy too; a removed one is dropped by both tasks.
        peers->set({"target=later\nlogdir=later\noid=5\nclasses=*\nenabled=true\n"});
        FakeSystemBus::deliverTo(
            receiver.state().subscriber(),
            qel::CGeneralPtr<qel::CAppEvent>(new qel::CAppEvent(0, "add", "replicate_peer", "5")));
        ASSERT_TRUE(StorageFixture::eventually([&] { return log.taken().size() == 3; }));
        EXPECT_EQ(log.taken().back(), "later#1");
        FakeSystemBus::deliverTo(
            receiver.state().subscriber(),
            qel::CGeneralPtr<qel::CAppEvent>(new qel::CAppEvent(0, "del", "replicate_peer", "5")));
        EXPECT_TRUE(StorageFixture::eventually([&] { return !fs::exists(f.peerFolder("later")); }));
        receiver.stop();
    }
    resync.stop();
    writer.stop();
    EXPECT_EQ(f.logged("The leasecast resync has exited."), 1u);
}

TEST(ReceiverResync, AnUnfinishedCopyStartsAgainFromNothingAndThePeersOwnLogsWaitForIt) {
    StorageFixture f;
    fs::create_directories(f.peerFolder("c/resync"));
    std::ofstream(f.peerFolder("c/resync") + "/000000000000-transactions.log") << "partial\n\n";
    std::ofstream(f.peerFolder("c/resync") + "/transactions.log") << "partial\n\n";
    std::ofstream(f.peerFolder("c") + "/000000000003-transactions.log") << "later\n\n";
    FakeSystemBus bus;
    FakeContext context(&f.controller, 4, &bus);
    auto peers = std::make_shared<FakePeerSource>();
    peers->set({"target=127.0.0.1:1\nlogdir=c\noid=1\nclasses=*\nenabled=true\n",
                "target=127.0.0.1:2\nlogdir=d\noid=2\nclasses=*\nenabled=true\n"});
    CLeasecastFactory factory;
    factory.setController(&f.controller);
    factory.setObjectFinder(std::make_shared<leasecast::test::FakeObjectFinder>());
    factory.setReplicatePeerSource(peers);
    factory.baseInstance(&context);
    ASSERT_NE(CLeasecastFactoryProbe::resync(factory), nullptr);
    // The unfinished copy's files went; the peer was given a fresh copy, which this host
    // without a database cannot make: the folder stays for the next attempt.
    const std::string kept = "The re-sync directory '" + f.peerFolder("c/resync") +
                             "' is kept: the copy is incomplete and starts again in " +
                             std::to_string(CResyncTLS::kFirstRetrySeconds) + " seconds.";
    EXPECT_TRUE(StorageFixture::eventually([&] { return f.logged(kept) == 1; }))
        << ::testing::PrintToString(f.controller.log.texts());
    EXPECT_TRUE(fs::is_directory(f.peerFolder("c/resync")));
    EXPECT_EQ(StorageFixture::names(f.peerFolder("c/resync")), std::vector<std::string>{});
    // The failed request kept no later peer out.
    EXPECT_TRUE(StorageFixture::eventually(
        [&] { return f.logged(kept) == 1 && fs::is_directory(f.peerFolder("d/resync")); }));
    // The peer's own log, written while the copy ran, is sent after the copy.
    EXPECT_EQ(StorageFixture::names(f.peerFolder("c")),
              (std::vector<std::string>{"000000000003-transactions.log", "resync",
                                        "transactions.log"}));
    EXPECT_EQ(StorageFixture::read(f.peerFolder("c") + "/000000000003-transactions.log"),
              "later\n\n");
    factory.release(&context);
    EXPECT_EQ(CLeasecastFactoryProbe::resync(factory), nullptr);
}

} // namespace
