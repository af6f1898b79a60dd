// class_a/oodb/tests/CDBDatabaseProxyITest.cpp
#include "class_a/oodb/CDBDatabaseProxyI.h"
#include "class_a/oodb/CDBDatabaseProxyPtr.h"
#include "class_a/oodb/tests/MemoryEngine.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using qel::CDBDatabaseProxyI;
using qel::CDBDatabaseProxyPtr;
using namespace qel::test;

/// A proxy that answers a native Firebird object.
class FirebirdLike : public MemoryDatabase {
public:
    using MemoryDatabase::MemoryDatabase;
    qel::CDBFbDatabase* firebirdDatabase() override {
        // The cast only yields a recognisable non-null address to compare; the result must not be
        // used as a real database object.
        return reinterpret_cast<qel::CDBFbDatabase*>(this);
    }
    qel::Code4* codebaseDatabase() override { return reinterpret_cast<qel::Code4*>(this); }
};

TEST(CDBDatabaseProxyI, UserThreadsAreKeptOnce) {
    MemoryEngine engine;
    MemoryDatabase proxy(&engine);
    EXPECT_EQ(proxy.removeUserThread(5), 0u);
    proxy.addUserThread(5);
    proxy.addUserThread(5);
    proxy.addUserThread(7);
    // The return value is the number of users left. Adding 5 twice counts once, so 5 and 7 remain,
    // and removing the unknown 9 changes nothing.
    EXPECT_EQ(proxy.removeUserThread(9), 2u);
    EXPECT_EQ(proxy.removeUserThread(7), 1u);
    EXPECT_EQ(proxy.removeUserThread(5), 0u);
    EXPECT_TRUE(proxy.thirdFlag());
    EXPECT_FALSE(proxy.secondFlag());
}

TEST(CDBDatabaseProxyI, ThreadsOfASharedProxyChangeItsUsersAtOnce) {
    MemoryEngine engine;
    MemoryDatabase proxy(&engine);
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t)
        threads.emplace_back([&proxy, t] {
            for (uint32_t i = 0; i < 2000; ++i) {
                // Numbers of different threads never meet: thread 3, for instance, uses 30000 to
                // 31999. Each thread removes its 1000 even ones again, so 4 * 1000 = 4000 remain
                // if no concurrent change is lost.
                proxy.addUserThread(t * 10000 + i);
                if (i % 2 == 0)
                    proxy.removeUserThread(t * 10000 + i);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(proxy.userThreadCount(), 4000u);
}

TEST(CDBDatabaseProxyPtr, AnswersWhatItsKindAndTypeName) {
    MemoryEngine engine;
    MemoryDatabase plain(&engine);
    FirebirdLike native(&engine);
    EXPECT_EQ((CDBDatabaseProxyPtr<0, qel::CDBFbDatabase>(&plain).get()), nullptr);
    EXPECT_EQ((CDBDatabaseProxyPtr<0, qel::CDBFbDatabase>(&native).get()),
              native.firebirdDatabase());
    // Null although this proxy does answer a codebaseDatabase, so a native answer alone is not
    // enough for this kind and type.
    EXPECT_EQ((CDBDatabaseProxyPtr<1, qel::Code4>(&native).get()), nullptr);
    EXPECT_EQ((CDBDatabaseProxyPtr<0, CDBDatabaseProxyI>(&plain).get()), &plain);
    // For the general interface the kind makes no difference: both 0 and 1 give the proxy itself,
    // and a null proxy gives null.
    EXPECT_EQ((CDBDatabaseProxyPtr<1, CDBDatabaseProxyI>(&plain).get()), &plain);
    EXPECT_EQ(plain.firebirdDatabase(), nullptr);
    EXPECT_EQ(plain.codebaseDatabase(), nullptr);
    EXPECT_EQ((CDBDatabaseProxyPtr<0, CDBDatabaseProxyI>(nullptr).get()), nullptr);
}

} // namespace
