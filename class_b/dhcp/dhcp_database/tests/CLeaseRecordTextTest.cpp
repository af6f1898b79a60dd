// class_b/dhcp/dhcp_database/tests/CLeaseRecordTextTest.cpp
// The domain keys of the binding, pool and packet texts, and the domain filters of the
// selections, on Firebird with records in different domains.
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CLeaseRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool4.h"
#include "class_b/dhcp/dhcp_database/CPrstPkt.h"
#include "class_b/dhcp/dhcp_database/tests/support/LeaseFirebirdTest.h"
#include "class_b/dhcp/dhcp_database/tests/SelectedRecords.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace qel;

using namespace lease::test;
using qel::CHexStore;
using qel::CIPAddress;
using qel::CStringMap;
using qel::test::expectFailure;

namespace {

// A caller who sees the records of the listed domain ids.
class Token : public qel::CAccessToken {
public:
    // Chosen by braces, while parentheses with one number choose the counting constructor:
    // Token{2} holds only domain 2, but Token(2) holds 0 and 1. Token{} also comes here, with an
    // empty list, since there is no default constructor.
    Token(std::initializer_list<int32_t> ids) {
        for (int32_t id : ids)
            _domains.insert(qel::CDomainID(id));
    }
    // Holds the ids 0 to count - 1, and nothing at all for a count of zero.
    explicit Token(int32_t count) {
        for (int32_t id = 0; id < count; ++id)
            _domains.insert(qel::CDomainID(id));
    }
    void clear() override { _domains.clear(); }
    void refresh() override {}
};

// The text is cut at the first "option " so that only the part before it is parsed as key lines;
// when there is none, find() gives npos and the whole text is kept. A missing key yields "(none)",
// which sets it apart from a key with an empty value.
std::string domainsOf(const std::string& text) {
    const CStringMap map(text.substr(0, text.find("option ")), "\n");
    return map.getOr("domains", "(none)");
}

class CLeaseRecordTextTest : public LeaseFirebirdTest {
protected:
    void SetUp() override {
        LeaseFirebirdTest::SetUp();
        // The domains below need the root and the context, so nothing more is done after a fatal
        // failure in the base set-up.
        if (HasFatalFailure())
            return;
        _lab = domain("Lab");
        _branch = domain("Branch");
    }
    // Returns the id of the stored domain. The ids are known only at run time, which is why the
    // tests build their keys and tokens from the members and not from literals.
    int32_t domain(const std::string& name) {
        std::unique_ptr<qel::CPrstDomain> d(
            qel::CPrstUserClassFactory<qel::CPrstDomain>(root.get())
                .createNew(qel::CPrstDomain::prstClassName(), qel::CPrstDomain::domainsTable(), 0,
                           new qel::CPrstDomain(&context->prstContext())));
        d->string("name=" + name + "\n");
        d->commit(qel::kPrstArgument, qel::kPrstDBMode);
        return d->oid();
    }
    int32_t _lab = 0;
    int32_t _branch = 0;
};

// The three record kinds, each with a text of the n-th record.
std::string bindingText(int n) {
    // The number becomes the last part of the address, so it has to stay below the relay's 254.
    // The client_id is the same for each binding, so a selection by client can match several of
    // them.
    return "ipaddr=10.0.0." + std::to_string(n) + "\nrelay=10.0.0.254\nclient_id=01-aa\n"
           "lease_duration=60\n";
}
std::string poolText(int n) {
    return "name=p" + std::to_string(n) + "\nrangestart=10." + std::to_string(n) +
           ".0.1\nrangestop=10." + std::to_string(n) + ".0.9\nrelay=10." + std::to_string(n) +
           ".0.254\nvalid_lt=60\nprefix_len=24\n";
}
// The packet bytes are the same for each number; only pkt_type differs, "t4" for 4.
std::string packetText(int n) {
    const std::vector<uint8_t> raw = dhcp::test::bytes(dhcp::test::kScapyClient4[0].hex);
    return "pkt=" + CHexStore(raw.data(), raw.size(), "-").string() + "\npkt_type=t" +
           std::to_string(n) + "\nprimary_id=01-aa\n";
}

// Applies each row's keys to a new record, checks the domains in its text, commits it, and checks
// them again after reopening and after copying the text into another record. "domains=" replaces
// the default memberships, "+=" adds to them and "-=" removes from them. Administrators stays in
// each accepted row even where the list leaves it out, so "domains=Lab,Branch" with "domains-=Lab"
// gives "Administrators,Branch". Names come back in alphabetical order, whatever the order given.
TEST_F(CLeaseRecordTextTest, DomainKeysNameTheMembershipsOfBindingsPoolsAndPackets) {
    const std::string refused = "Cannot serialize secured object from text.";
    const struct {
        const char* kind;
        // A std::string because some rows put a domain id into the keys at run time. An id works
        // in each of the three forms: "domains-=1" takes Observers away from a packet.
        std::string keys;
        std::string domains; // after a reload; empty: refused
        std::string reason = "";
    } rows[] = {
        {"binding", "", "Administrators,All devices,Observers"},
        {"binding", "domains=Lab\n", "Administrators,Lab"},
        {"binding", "domains+=Lab\n", "Administrators,All devices,Lab,Observers"},
        {"binding", "domains-=Observers,All devices\n", "Administrators"},
        {"binding", "domains=Lab,Branch\ndomains-=Lab\n", "Administrators,Branch"},
        // A domain's id names it when no domain has that name.
        {"binding", "domains=" + std::to_string(_branch) + "\n", "Administrators,Branch"},
        {"binding", "domains=Lab\ndomains+=" + std::to_string(_lab) + "\n", "Administrators,Lab"},
        {"pool", "domains=" + std::to_string(_lab) + ",Branch\n", "Administrators,Branch,Lab"},
        {"packet", "domains-=1\n", "Administrators"},
        {"binding", "domains=Nowhere\n", "", "Domain 'Nowhere' does not exist."},
        {"binding", "domains+=Lab' OR '1'='1\n", "", "Domain 'Lab' OR '1'='1' does not exist."},
        {"pool", "", "Administrators,All devices,Observers"},
        {"pool", "domains=Branch\n", "Administrators,Branch"},
        {"pool", "domains+=Lab\ndomains-=Observers\n", "Administrators,All devices,Lab"},
        {"pool", "domains-=Nowhere\n", "", "Domain 'Nowhere' does not exist."},
        {"packet", "", "Administrators,Observers"},
        {"packet", "domains=Lab,All devices\n", "Administrators,All devices,Lab"},
        {"packet", "domains-=Observers\n", "Administrators"},
        {"packet", "domains=-1\n", "", "Domain '-1' does not exist."},
    };
    // What the second half needs once the records of the first are released: the kind to pick the
    // class, the key to load by and the domains to expect.
    struct Stored {
        std::string kind;
        int32_t key;
        std::string domains;
    };
    std::vector<Stored> stored;
    // Advanced for refused rows too, so no two rows share an address, a pool name or a packet
    // type.
    int n = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + ": " + row.keys);
        const std::string kind = row.kind;
        std::unique_ptr<qel::CPrstUserBase> record;
        std::string text;
        if (kind == "binding") {
            record = fresh<CIPrstBinding, CPrstAddressBinding4>();
            text = bindingText(n);
        } else if (kind == "pool") {
            record = fresh<CIPrstPool, CPrstAddressPool4>();
            text = poolText(n);
        } else {
            record = fresh<CPrstPkt, CPrstPkt>();
            text = packetText(n);
        }
        ++n;
        // A refused row is never committed or noted, so the loop after open() meets accepted rows
        // only. The reason quotes the unknown name exactly as it was given, including any
        // quotation marks.
        if (row.domains.empty()) {
            expectFailure([&] { record->string(text + row.keys); }, refused, row.reason);
            continue;
        }
        record->string(text + row.keys);
        // Checks the memberships before anything is stored, so a fault in reading the text can be
        // told from one in storing it.
        EXPECT_EQ(domainsOf(record->string()), row.domains);
        record->commit(qel::kPrstArgument, qel::kPrstDBMode);
        stored.push_back({kind, record->id().simpleID().pk(), row.domains});
    }
    // From here on the records are loaded by key, so the domains checked are those that were
    // stored.
    open();
    for (const Stored& s : stored) {
        SCOPED_TRACE(s.kind + " " + std::to_string(s.key));
        std::unique_ptr<qel::CPrstUserBase> loaded;
        std::unique_ptr<qel::CPrstUserBase> again;
        if (s.kind == "binding") {
            loaded = load<CIPrstBinding, CPrstAddressBinding4>(s.key);
            again = fresh<CIPrstBinding, CPrstAddressBinding4>();
        } else if (s.kind == "pool") {
            loaded = load<CIPrstPool, CPrstAddressPool4>(s.key);
            again = fresh<CIPrstPool, CPrstAddressPool4>();
        } else {
            loaded = load<CPrstPkt, CPrstPkt>(s.key);
            again = fresh<CPrstPkt, CPrstPkt>();
        }
        // Fatal, because the next line would use a null pointer if the record was not found.
        ASSERT_NE(loaded, nullptr);
        const std::string text = loaded->string();
        EXPECT_EQ(domainsOf(text), s.domains);
        // What a peer reads back names the same domains.
        CStringMap map(text.substr(0, text.find("option ")), "\n");
        // The keys that identify the loaded record are taken out, and a value of the copy's own is
        // put back for its kind. The domains key is left untouched, as it is the one being tested.
        map.erase("oid");
        map.erase("name");
        map.erase("pkt_type");
        map.erase("ipaddr");
        // The remainder plus one lies between 1 and 200, a valid last part for any positive key:
        // 205 gives 10.0.1.6. The third part is 1, apart from the stored bindings in 10.0.0.
        if (s.kind == "binding")
            map.set("ipaddr", "10.0.1." + std::to_string(s.key % 200 + 1));
        if (s.kind == "pool")
            map.set("name", "copy" + std::to_string(s.key));
        if (s.kind == "packet")
            map.set("pkt_type", "copy" + std::to_string(s.key));
        again->string(map.string());
        // The copy is compared without being committed. Its text lists the memberships in full, so
        // reading it must neither add the defaults again nor lose one.
        EXPECT_EQ(domainsOf(again->string()), s.domains);
    }
}

// Bindings and pools get the same numbering: 1 is in Lab, 2 in Branch and 3 in the default
// domains. An expected list can therefore be worked out from the token alone.
TEST_F(CLeaseRecordTextTest, DomainFilteredSelectionsFindOnlyTheCallersRecords) {
    // Three bindings of one client, in Lab, in Branch, and in the default domains.
    for (const auto& [n, keys] : std::vector<std::pair<int, std::string>>{
             {1, "domains=Lab\n"}, {2, "domains=Branch\n"}, {3, ""}}) {
        auto binding = fresh<CIPrstBinding, CPrstAddressBinding4>();
        binding->string(bindingText(n) + keys);
        binding->commit(qel::kPrstArgument, qel::kPrstDBMode);
        auto pool = fresh<CIPrstPool, CPrstAddressPool4>();
        pool->string(poolText(n) + keys);
        pool->commit(qel::kPrstArgument, qel::kPrstDBMode);
    }
    open();
    auto& bindings = prototype<CPrstAddressBinding4>();
    const auto address = [](CIPrstBinding& b) { return b.ipAddress().string(); };
    const CBinding4Identifier client(CHexStore("01-aa"));
    const struct {
        const char* name;
        Token token;
        // The digit at the end of a name is the number of the record asked for; an empty text
        // means that the token must not find it.
        std::string byClient, byAddress2, byAddressAndClient3;
    } bindingRows[] = {
        {"Lab", Token{_lab}, "10.0.0.1", "", ""},
        {"Branch and Observers", Token{_branch, 1}, "10.0.0.2 10.0.0.3", "10.0.0.2", "10.0.0.3"},
        {"Administrators", Token{0}, "10.0.0.1 10.0.0.2 10.0.0.3", "10.0.0.2", "10.0.0.3"},
        {"All devices", Token{2}, "10.0.0.3", "", "10.0.0.3"},
        {"an unknown domain", Token{999999}, "", "", ""},
        {"no domain", Token{}, "", "", ""},
    };
    for (const auto& row : bindingRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(listed(bindings.fastSelectRec(client, row.token, qel::kPrstDBMode, 50), address),
                  row.byClient);
        EXPECT_EQ(
            listed(bindings.fastSelectRec(CIPAddress("10.0.0.2"), row.token, qel::kPrstDBMode, 50),
                   address),
            row.byAddress2);
        EXPECT_EQ(listed(bindings.fastSelectIDByAddr(client, CIPAddress("10.0.0.3"), row.token,
                                                     qel::kPrstDBMode, 50),
                         address),
                  row.byAddressAndClient3);
        // The three bindings share one relay, so adding it to the client must leave the result
        // unchanged.
        EXPECT_EQ(listed(bindings.fastSelectRec(client, CIPAddress("10.0.0.254"), row.token,
                                                qel::kPrstDBMode, 50),
                         address),
                  row.byClient);
    }
    // The plain selection by address is not filtered.
    EXPECT_EQ(listed(bindings.fastSelectRec(CIPAddress("10.0.0.1"), qel::kPrstDBMode, 50), address),
              "10.0.0.1");

    auto& pools = prototype<CPrstAddressPool4>();
    const auto name = [](CIPrstPool& p) { return p.name(); };
    // The relay asked for is that of p1, so the Branch token finds nothing by relay although it
    // finds p2 by name. The token of All devices and Lab finds p3 through the first domain and p1
    // through the second.
    const struct {
        const char* name;
        Token token;
        std::string all, p2ByName, byRelay1;
    } poolRows[] = {
        {"Lab", Token{_lab}, "p1", "", "p1"},
        {"Branch", Token{_branch}, "p2", "p2", ""},
        {"All devices and Lab", Token{2, _lab}, "p1 p3", "", "p1"},
        {"Administrators", Token{0}, "p1 p2 p3", "p2", "p1"},
        {"no domain", Token{}, "", "", ""},
    };
    for (const auto& row : poolRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(listed(pools.selectAll(row.token, qel::kPrstDBMode, 50), name), row.all);
        // Asks for p2 by its exact name, so the Lab token, which does see p1, must still get an
        // empty result.
        EXPECT_EQ(listed(pools.selectByNameInDomains(row.token, "p2", qel::kPrstDBMode, 50), name),
                  row.p2ByName);
        EXPECT_EQ(
            listed(pools.selectByRelay(row.token, CIPAddress("10.1.0.254"), qel::kPrstDBMode, 50),
                   name),
            row.byRelay1);
    }
}

// The tokens here hold consecutive ids from 0, so the binding is found through Administrators,
// which it keeps beside Lab. Parentheses matter in Token(most): braces would make a token of one
// domain with that id.
TEST_F(CLeaseRecordTextTest, ATokenOfManyDomainsSelectsAndOneOfTooManyIsRefused) {
    auto binding = fresh<CIPrstBinding, CPrstAddressBinding4>();
    binding->string(bindingText(7) + "domains=Lab\n");
    binding->commit(qel::kPrstArgument, qel::kPrstDBMode);
    open();
    auto& bindings = prototype<CPrstAddressBinding4>();
    const auto address = [](CIPrstBinding& b) { return b.ipAddress().string(); };
    // Taken from the constant that the selections use, so the test moves with the limit and so do
    // the numbers in the expected reason.
    const int32_t most = static_cast<int32_t>(CLeaseRecordText::kMaxFilterDomains);
    // Ids 0 up to the most a token may hold: Administrators among them.
    EXPECT_EQ(
        listed(bindings.fastSelectRec(CIPAddress("10.0.0.7"), Token(most), qel::kPrstDBMode, 50),
               address),
        "10.0.0.7");
    // One domain too many must end in an exception that names the table and both counts; an empty
    // or shortened result would look to the caller like a valid answer.
    expectFailure<qel::CPrstException<2>>(
        [&] {
            (void)bindings.fastSelectRec(CIPAddress("10.0.0.7"), Token(most + 1), qel::kPrstDBMode,
                                         50);
        },
        "Cannot select persistent objects of table 'dhcp_abindings4'.",
        "The access token holds " + std::to_string(most + 1) + " domains, more than " +
            std::to_string(most) + ".");
}

} // namespace
