// class_b/dhcp/dhcp_database/tests/CDomainFilterLimitTest.cpp
// The domain-filtered binding and pool selections with the most domains a caller's token may
// hold, and with one more, on Firebird: each selection binds a domain id and a source-table
// name per domain, two lists of 999 values in one statement.
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CLeaseRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool6.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool4.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool6.h"
#include "class_b/dhcp/dhcp_database/tests/support/LeaseFirebirdTest.h"
#include "class_b/dhcp/dhcp_database/tests/SelectedRecords.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qel;

using namespace lease::test;
using qel::CHexStore;
using qel::CIPAddress;
using qel::test::expectFailure;

namespace {

// Checks each domain-filtered selection at the limit of a token's size and one past it. The
// fixture stores a domain, and the storing helpers commit pools and a binding that belong to it.
// After open(), each test gathers Selection rows whose callables refer to the prototypes, and
// expectLimits() runs them with tokens built around that domain. The rows hold references to
// objects owned by the test body, so they are used only within it.
constexpr int32_t kMost = static_cast<int32_t>(CLeaseRecordText::kMaxFilterDomains);
// Domain ids no record here belongs to.
constexpr int32_t kStranger = 100000;

// A caller's token: the given domain and strangers up to the count, above it (the domain is the
// first value bound) or, with a negative step, below it (the last value bound).
class Token : public qel::CAccessToken {
public:
    // The loop runs on the size of the set, so the member counts towards the total and a negative
    // member adds nobody. Token(3, 5) holds 5, 100000 and 100001, while Token(3, 5, -1) holds 5,
    // -1 and -2.
    Token(int32_t count, int32_t member, int32_t step = 1) {
        if (member >= 0)
            _domains.insert(qel::CDomainID(member));
        for (int32_t id = step > 0 ? kStranger : -1; static_cast<int32_t>(_domains.size()) < count;
             id += step)
            _domains.insert(qel::CDomainID(id));
    }
    void clear() override { _domains.clear(); }
    void refresh() override {}
};

// Given to listed() as the text that stands for one selected pool, so a whole result can be
// compared as one string.
std::string poolName(CIPrstPool& pool) {
    return pool.name();
}
std::string bindingAddress(CIPrstBinding& binding) {
    return binding.ipAddress().string();
}

/// One domain-filtered statement: what it selects with a token, what it finds when the token
/// holds the records' domain, and the table a refusal names.
struct Selection {
    // A label for the failure trace only; the callable decides which selection really runs.
    std::string statement;
    // May hold references to prototypes and to the client identifier, so these must outlive the
    // row.
    std::function<std::string(const qel::CAccessToken&)> select;
    // Compared as the complete list, so an unexpected extra record fails the test just as a
    // missing one does.
    std::string found;
    std::string table;
};

using T = const qel::CAccessToken&;

/// The family's pools of one kind by relay ("apool4.dom_relay" and the like).
Selection byRelay(const std::string& statement, CIPrstPool& pools, const CIPAddress& relay,
                  const std::string& found, const std::string& table) {
    // The pools are captured by reference, but the relay by value: callers pass a temporary
    // address that is gone by the time the row is run.
    return {statement,
            [&pools, relay](T t) {
                return listed(pools.selectByRelay(t, relay, qel::kPrstDBMode, 50), poolName);
            },
            found, table};
}

/// The family's bindings of a client: by its identifier alone, with the relay, with the
/// address.
std::vector<Selection> byClient(const std::string& family, CIPrstBinding& bindings,
                                const CBindingIdentifier& client, const CIPAddress& address,
                                const CIPAddress& relay, const std::string& table) {
    // Family "4" gives labels such as "binding4.dom_bid", so the two families can be told apart in
    // a trace.
    const std::string prefix = "binding" + family;
    const std::string found = address.string();
    // The client is captured by reference and has to be a variable of the caller; the address and
    // the relay are copied because they arrive as temporaries. The three rows expect the same
    // single binding, since each adds a condition that this binding also meets.
    return {
        {prefix + ".dom_bid",
         [&bindings, &client](T t) {
             return listed(bindings.fastSelectRec(client, t, qel::kPrstDBMode, 50), bindingAddress);
         },
         found, table},
        {prefix + ".dom_bid_relay",
         [&bindings, &client, relay](T t) {
             return listed(bindings.fastSelectRec(client, relay, t, qel::kPrstDBMode, 50),
                           bindingAddress);
         },
         found, table},
        {prefix + ".dom_bid_addr",
         [&bindings, &client, address](T t) {
             return listed(bindings.fastSelectIDByAddr(client, address, t, qel::kPrstDBMode, 50),
                           bindingAddress);
         },
         found, table},
    };
}

// The template argument is the address family handed to the base fixture. The records stored
// through the helpers below belong to the Lab domain, which lets one member id serve for all the
// tokens.
template <int FAMILY>
class DomainFilterLimit : public LeaseFirebirdTest {
protected:
    DomainFilterLimit() : LeaseFirebirdTest(FAMILY) {}
    void SetUp() override {
        LeaseFirebirdTest::SetUp();
        // A fatal assertion in the base set-up returns only from that function, so without this
        // check the code below would go on with a root and a context that may not be there.
        if (HasFatalFailure())
            return;
        std::unique_ptr<qel::CPrstDomain> d(
            qel::CPrstUserClassFactory<qel::CPrstDomain>(root.get())
                .createNew(qel::CPrstDomain::prstClassName(), qel::CPrstDomain::domainsTable(), 0,
                           new qel::CPrstDomain(&context->prstContext())));
        d->string("name=Lab\n");
        d->commit(qel::kPrstArgument, qel::kPrstDBMode);
        _lab = d->oid();
        // The strangers count up from kStranger. A domain id in that range could slip into the
        // token that must not contain it, and would no longer be the lowest id in the others.
        ASSERT_LT(_lab, kStranger);
    }
    // The text must end with a line break, because the domains line is appended to it directly.
    // The returned id is what the selection by oid looks up.
    template <class C>
    int32_t storedPool(const std::string& text) {
        auto pool = fresh<CIPrstPool, C>();
        pool->string(text + "domains=Lab\n");
        pool->commit(qel::kPrstArgument, qel::kPrstDBMode);
        return pool->oid();
    }
    // The same appending rule holds here; no id is returned because no selection in these tests
    // looks a binding up by its oid.
    template <class C>
    void storedBinding(const std::string& text) {
        auto binding = fresh<CIPrstBinding, C>();
        binding->string(text + "domains=Lab\n");
        binding->commit(qel::kPrstArgument, qel::kPrstDBMode);
    }
    /// Every selection finds its record with a token of the most domains, the record's among
    /// them, and nothing with as many strangers; one domain more is refused before any SQL.
    void expectLimits(const std::vector<Selection>& selections) {
        // With a limit of 999, this token holds Lab and the strangers 100000 to 100997, and the
        // one called last holds Lab and -998 to -1. Lab is thus tried at both ends of the bound
        // list.
        const Token most(kMost, _lab);
        const Token strangers(kMost, -1);
        const Token over(kMost + 1, _lab);
        const Token last(kMost, _lab, -1);
        // Confirms that the tokens stand exactly on and just above the limit, as a wrong size
        // would make the checks below meaningless.
        ASSERT_EQ(most.domains().size(), static_cast<size_t>(kMost));
        ASSERT_EQ(over.domains().size(), static_cast<size_t>(kMost) + 1);
        for (const Selection& s : selections) {
            SCOPED_TRACE(s.statement);
            // An exception is turned into a failure of this one statement, so the remaining
            // selections still run and report under their own labels.
            try {
                EXPECT_EQ(s.select(most), s.found);
                // Finding the record through the highest id shows that the end of a full list
                // takes part in the filter.
                EXPECT_EQ(s.select(last), s.found);
                // This token binds as many values as the first one, so the empty result comes from
                // membership and not from the length of the list.
                EXPECT_EQ(s.select(strangers), "");
            } catch (qel::CException& e) {
                ADD_FAILURE() << e.text();
            }
            // Both the message and its reason are compared. For a limit of 999 the reason reads
            // "The access token holds 1000 domains, more than 999."
            expectFailure<qel::CPrstException<2>>(
                [&] { (void)s.select(over); },
                "Cannot select persistent objects of table '" + s.table + "'.",
                "The access token holds " + std::to_string(kMost + 1) + " domains, more than " +
                    std::to_string(kMost) + ".");
        }
    }

    int32_t _lab = 0;
};

using DomainFilterLimit4 = DomainFilterLimit<4>;
using DomainFilterLimit6 = DomainFilterLimit<6>;

// Runs ten selections: four on address pools and network pools by their own keys, two by relay and
// four on bindings. Each row names the table of the prototype it uses, because the refusal quotes
// it.
TEST_F(DomainFilterLimit4, EveryPoolAndBindingStatementTakesTheMostDomainsAndRefusesOneMore) {
    // Only this pool's id is kept, for the "pool.dom_oid" row.
    const int32_t pool = storedPool<CPrstAddressPool4>(
        "name=p4\nrangestart=10.1.0.1\nrangestop=10.1.0.9\nrelay=10.1.0.254\nvalid_lt=60\n"
        "prefix_len=24\n");
    storedPool<CPrstNetworkPool4>("name=n4\nrangestart=10.2.0.0\nrangestop=10.2.255.0\n"
                                  "relay=10.2.0.254\nvalid_lt=60\nsub_prefix_len=24\n"
                                  "prefix_len=16\nprefix=10.2.0.0\n");
    // The client_id and the relay must agree with the identifier and the relay given to byClient()
    // below, or its rows would find nothing.
    storedBinding<CPrstAddressBinding4>(
        "ipaddr=10.1.0.7\nrelay=10.1.0.254\nclient_id=01-aa\nlease_duration=60\n");
    // The records are stored before this call and the prototypes are fetched after it; the helpers
    // have already released the objects they committed.
    open();
    auto& pools = prototype<CPrstAddressPool4>();
    auto& networks = prototype<CPrstNetworkPool4>();
    auto& bindings = prototype<CPrstAddressBinding4>();
    const std::string poolTable = CPrstAddressPool::tableOf(context.get());
    const std::string networkTable = CPrstNetworkPool::tableOf(context.get());
    const std::string bindingTable = CPrstAddressBinding::tableOf(context.get());
    // A named variable and not a temporary, since the rows from byClient() keep a reference to it
    // until expectLimits() has finished.
    const CBinding4Identifier client(CHexStore("01-aa"));
    std::vector<Selection> selections = {
        {"pool.dom",
         [&](T t) { return listed(pools.selectAll(t, qel::kPrstDBMode, 50), poolName); }, "p4",
         poolTable},
        {"pool.dom_oid",
         [&](T t) { return listed(pools.selectByOid(t, pool, qel::kPrstDBMode, 50), poolName); },
         "p4", poolTable},
        {"pool.dom_name",
         [&](T t) {
             return listed(pools.selectByNameInDomains(t, "p4", qel::kPrstDBMode, 50), poolName);
         },
         "p4", poolTable},
        {"pool.dom_prefix",
         [&](T t) {
             // This row goes through the network pool prototype, unlike its neighbours, so it
             // expects "n4" and the network pool table.
             return listed(networks.selectByPrefix(t, CIPAddress("10.2.0.0"), qel::kPrstDBMode, 50),
                           poolName);
         },
         "n4", networkTable},
        byRelay("apool4.dom_relay", pools, CIPAddress("10.1.0.254"), "p4", poolTable),
        byRelay("npool4.dom_relay", networks, CIPAddress("10.2.0.254"), "n4", networkTable),
        {"binding.dom_addr",
         [&](T t) {
             return listed(bindings.fastSelectRec(CIPAddress("10.1.0.7"), t, qel::kPrstDBMode, 50),
                           bindingAddress);
         },
         "10.1.0.7", bindingTable},
    };
    // The loop keeps the returned vector alive while it runs, so its rows can be moved out instead
    // of copied.
    for (Selection& s : byClient("4", bindings, client, CIPAddress("10.1.0.7"),
                                 CIPAddress("10.1.0.254"), bindingTable))
        selections.push_back(std::move(s));
    expectLimits(selections);
}

// Runs five selections, the two by relay and the three by client; the selections by oid, name,
// prefix and plain address are exercised with family 4.
TEST_F(DomainFilterLimit6, EveryPoolAndBindingStatementTakesTheMostDomainsAndRefusesOneMore) {
    storedPool<CPrstAddressPool6>("name=p6\nrangestart=2001:db8::10\nrangestop=2001:db8::ff\n"
                                  "relay=2001:db8::1\nvalid_lt=7200\npref_lt=3600\n"
                                  "prefix_len=64\n");
    storedPool<CPrstNetworkPool6>("name=n6\nrangestart=2001:db8:1::\nrangestop=2001:db8:1:ff::\n"
                                  "relay=2001:db8::2\nvalid_lt=60\nsub_prefix_len=56\n"
                                  "prefix_len=48\nprefix=2001:db8:1::\n");
    storedBinding<CPrstAddressBinding6>("ipaddr=2001:db8::a\nclient_id=00-01-aa\niatype=ia_na\n"
                                        "iaid=7\nrelay=2001:db8::1\nlease_duration=60\n");
    open();
    // Must describe the stored binding in all its parts: the same client_id, type code 1 for the
    // "ia_na" in the text, and iaid 7.
    const CBinding6Identifier client(CHexStore("00-01-aa"), CIAType(1), 7);
    std::vector<Selection> selections = {
        byRelay("apool6.dom_relay", prototype<CPrstAddressPool6>(), CIPAddress("2001:db8::1"), "p6",
                CPrstAddressPool::tableOf(context.get())),
        byRelay("npool6.dom_relay", prototype<CPrstNetworkPool6>(), CIPAddress("2001:db8::2"), "n6",
                CPrstNetworkPool::tableOf(context.get())),
    };
    for (Selection& s :
         byClient("6", prototype<CPrstAddressBinding6>(), client, CIPAddress("2001:db8::a"),
                  CIPAddress("2001:db8::1"), CPrstAddressBinding::tableOf(context.get())))
        selections.push_back(std::move(s));
    expectLimits(selections);
}

} // namespace
