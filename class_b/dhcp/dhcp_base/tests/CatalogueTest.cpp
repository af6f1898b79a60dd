// class_b/dhcp/dhcp_base/tests/CatalogueTest.cpp
// The option catalogue, the vendor catalogue and vendor-id resolution.
#include "class_b/dhcp/dhcp_base/CVendorIDResolver.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;

using namespace dhcp::test;
using qel::test::expectFailure;

namespace {

// Covers lookups by path and vendor id, by name and by vendor class, then the vendor id a
// container's context text asks for, and last how options hold the definitions they were created
// from. Definitions enter through TestContext's define and vendor, and create fails for a tag that
// has no definition, so defining comes first. Expected failures are matched on both of their
// message texts. The resolver tests gather their options in one store per test, so there the order
// of the calls matters.
TEST(COptionLookupKeys, ANewCatalogueHoldsTheOptionStoreOnly) {
    COptionLookup lookup(nullptr);
    EXPECT_EQ(lookup.size(), 1u);
    EXPECT_TRUE(lookup.isDefined(CTagPath(0xFFFFFFFEu), CVendorID(0)));
    EXPECT_FALSE(lookup.isDefined(CTagPath(0xFFFFFFFFu), CVendorID(0)));
    EXPECT_EQ(lookup.locate(CTagPath(0xFFFFFFFEu), CVendorID(0), true)->name(), "Option Store");
    // The last argument decides what a miss does: false returns attributes named "Unknown", true
    // throws.
    EXPECT_EQ(lookup.locate(CTagPath(0xFFFFFFFFu), CVendorID(0), false)->name(), "Unknown");
    auto e = expectFailure([&] { lookup.locate(CTagPath(0xFFFFFFFFu), CVendorID(0), true); },
                           "Cannot find attributes for tag 0xffffffff, vendor id 0.",
                           "No option with this tag/id exists.");
    // expectFailure hands back the caught exception, so its severity can be checked too. A missing
    // definition counts as a warning.
    EXPECT_EQ(e.severity(), qel::CException::Warning);
    // The catalogue's text is the text of its entry followed by a line break, shown here with the
    // one entry a new catalogue has.
    EXPECT_EQ(lookup.string(), lookup.locate(CTagPath(0xFFFFFFFEu), CVendorID(0), true)->string() + "\n");
    // Clearing removes the option store entry as well, so a cleared catalogue holds less than a
    // new one.
    lookup.clear();
    expectFailure([&] { lookup.locate(CTagPath(0xFFFFFFFEu), CVendorID(0), true); },
                  "Cannot find attributes for tag 0xfffffffe, vendor id 0.",
                  "No option with this tag/id exists.");
}

TEST(COptionLookupKeys, FindAgreesWithLocateThroughReplacementAndClear) {
    TestContext context(4);
    context.define("3", "ipaddress", "routers");
    // The vendor id is part of the key, so this entry stands beside the standard definition of tag
    // 3 and does not replace it.
    context.define("tagpath=3\ntype=string\nname=vendor-routers\nvendor_id=311\n");
    context.define("82/1", "byte_sequence", "circuit-id");
    COptionLookup& lookup = *context.provider.lookup.get();
    // The first three keys are filed above. The others miss in different ways: a container of
    // which only a sub-option was defined, an unused tag, and a known tag under another vendor id.
    const struct {
        const char* path;
        int32_t vendor;
    } keys[] = {{"3", 0}, {"3", 311}, {"82/1", 0}, {"82", 0}, {"4", 0}, {"3", 1}};
    // Looks everything up anew on each call, so the same check serves after filing, after a
    // replacement and after clear.
    auto agree = [&] {
        for (const auto& k : keys) {
            const COptionAttributes* found = lookup.find(CTagPath(k.path), CVendorID(k.vendor));
            const COptionAttributesPtr located =
                lookup.locate(CTagPath(k.path), CVendorID(k.vendor), false);
            // The two report a miss differently, find with null and locate with attributes named
            // "Unknown". On a hit they must return the very same object, so addresses are
            // compared.
            EXPECT_EQ(found, located->name() == "Unknown" ? nullptr : located.get())
                << k.path << " " << k.vendor;
        }
    };
    agree();
    EXPECT_EQ(lookup.find(CTagPath("3"), CVendorID(0))->name(), "routers");
    context.define("3", "ipaddress", "gateways"); // replaces the filed definition
    agree();
    EXPECT_EQ(lookup.find(CTagPath("3"), CVendorID(0))->name(), "gateways");
    EXPECT_EQ(lookup.find(CTagPath(0xFFFFFFFEu), CVendorID(0))->name(), "Option Store");
    lookup.clear();
    agree();
    EXPECT_EQ(lookup.find(CTagPath("3"), CVendorID(0)), nullptr);
}

TEST(COptionLookupKeys, KeysMatchExactlyWithoutFallback) {
    TestContext context(4);
    // Filed for vendor 311 only. A request with vendor id 0 must miss and not fall back to this
    // entry.
    context.define("tagpath=43/1\ntype=string\nname=x\nvendor_id=311\n");
    COptionLookup& lookup = *context.provider.lookup.get();
    EXPECT_EQ(lookup.locate(CTagPath("43/1"), CVendorID(0), false)->name(), "Unknown");
    expectFailure([&] { lookup.locate(CTagPath("43/1"), CVendorID(0), true); },
                  "Cannot find attributes for tag 43/1, vendor id 0.",
                  "No option with this tag/id exists.");
    EXPECT_EQ(lookup.locate(CTagPath("43/1"), CVendorID(311), true)->name(), "x");
}

TEST(COptionLookupNames, FindsTopLevelAndNestedDefinitionsByName) {
    TestContext context(4);
    context.define("200", "string", "twice");
    context.define("12", "string", "twice");
    context.define("43/12", "string", "nested");
    COptionLookup& lookup = *context.provider.lookup.get();
    // Names match regardless of case. Of the two top-level tags named "twice" the result is 12,
    // although 200 was filed first.
    EXPECT_EQ(lookup.tagPath("TWICE", CVendorID(0))->tag(), 12u);
    // Without a container path only top-level names are searched, so a name that exists only under
    // 43 is not found.
    expectFailure([&] { lookup.tagPath("nested", CVendorID(0)); },
                  "Cannot find tag for option named 'nested', vendor id 0.",
                  "No option with this name/id exists.");
    // The path names the container to search. An empty path, as in the next lookup, means the top
    // level.
    EXPECT_EQ(lookup.locate("Nested", CTagPath(43u), CVendorID(0))->tagPath().string(), "43/12");
    EXPECT_EQ(lookup.locate("twice", CTagPath(), CVendorID(0))->tag(), 12u);
    expectFailure([&] { lookup.locate("nested", CTagPath(44u), CVendorID(0)); },
                  "Cannot find option named 'nested', vendor id 0 in tagpath 44.",
                  "No option with this name/id exists at that path.");
}

TEST(COptionLookupAdd, ReplacesEntriesWhileEarlierPointersKeepTheOldDefinition) {
    TestContext context(4);
    context.define("12", "string", "old");
    COptionAttributesPtr before = context.provider.lookup->locate(CTagPath(12u), CVendorID(0), true);
    context.define("12", "string", "new");
    EXPECT_EQ(before->name(), "old");
    EXPECT_EQ(context.provider.lookup->locate(CTagPath(12u), CVendorID(0), true)->name(), "new");
}

TEST(CVendorLookupClasses, ExactNamesFirstThenPatternsInTheOrderAdded) {
    TestContext context(4);
    context.vendor("docsis3.0", 4491);
    context.vendor("PXEClient*", 100);
    context.vendor("PXE*", 200);
    CVendorLookup& vendors = *context.provider.vendors.get();
    EXPECT_EQ(vendors.locate("docsis3.0")->vendorId().string(), "4491");
    // Both PXE patterns fit this name, and the one added first wins, giving 100. "PXEServer" fits
    // only the second and gives 200.
    EXPECT_EQ(vendors.locate("PXEClient:Arch:00000")->vendorId().string(), "100");
    EXPECT_EQ(vendors.locate("PXEServer")->vendorId().string(), "200");
    // The star also matches nothing at all, so "PXE" fits "PXE*". Unlike option names, vendor
    // classes are case-sensitive.
    EXPECT_TRUE(vendors.isDefined("PXE"));
    EXPECT_FALSE(vendors.isDefined("pxe"));
    EXPECT_TRUE(vendors.hasVendor(CVendorID(4491)));
    EXPECT_FALSE(vendors.hasVendor(CVendorID(4492)));
    // The entry found carries the pattern as its class, not the name that was asked for.
    EXPECT_EQ(vendors.locate(200, "PXEServer")->vendorClass(), "PXE*");
    expectFailure([&] { vendors.locate("unknown"); },
                  "Cannot find attributes for vendor class 'unknown'.",
                  "This vendor class is not defined.");
    // Vendor 4491 exists, but the class must match as well, and "docsis" is not "docsis3.0".
    expectFailure([&] { vendors.locate(4491, "docsis"); },
                  "Cannot find attributes for vendor 4491, class 'docsis'.",
                  "This vendor class is not defined.");
}

TEST(CVendorLookupClasses, PatternsMatchInLinearTime) {
    TestContext context(4);
    // Each star can take any run of characters. A matcher that tried every split of the 20000
    // letters among 40 stars would practically never finish, and the missing "b" leaves it no
    // early success.
    context.vendor(std::string(40, '*') + "b", 5);
    const std::string name(20000, 'a');
    expectFailure([&] { context.provider.vendors->locate(name); },
                  "Cannot find attributes for vendor class '" + name + "'.",
                  "This vendor class is not defined.");
    EXPECT_EQ(context.provider.vendors->locate(name + "b")->vendorId().string(), "5");
}

TEST(CVendorAttributesText, WritesAndReadsTheFourKeys) {
    CVendorAttributes fresh;
    EXPECT_EQ(fresh.string(), "description=\nvendor_class=\nvendor_id=0x7fffffff\nvendor_name=\n");
    CVendorAttributes other;
    other.string("vendor_name=acme\n");
    // Reading a text also sets keys that the text leaves out: the vendor id becomes 0 and does not
    // stay at the 0x7fffffff of a fresh object.
    EXPECT_EQ(other.vendorId().string(), "0");
    EXPECT_EQ(other.vendorName(), "acme");
    CVendorAttributes full(CVendorID(311), "ms", "MSFT 5.0", "d");
    CVendorAttributes back;
    back.string(full.string());
    EXPECT_EQ(back.string(), full.string());
}

// Sets up the definitions and one option store for the resolver tests. add() puts an option with a
// value into the store, and resolve() appends a container 43 with the given context text and
// returns the id found for it. The current id is 9 unless another is passed, so a result of 9
// means that the current id was kept.
class Resolver : public ::testing::Test {
protected:
    explicit Resolver(int family = 4) : context(family) {
        context.define("60", "string", "vendor-class");
        // The numeric tags differ in width on purpose: 125 and 200 are types the resolver reads,
        // while 124, with 8 bits, is one it refuses.
        context.define("125", "32bit", "enterprise");
        context.define("124", "8bit", "small");
        context.define("200", "16bit", "wide");
        context.define("43", "subencoded", "vendor");
        store = context.store();
    }
    CVendorID resolve(const std::string& contextVendorID, int32_t current = 9) {
        COptionPtr container = context.create(43);
        // attributes() gives the container a definition of its own, so the context text does not
        // reach the catalogue's entry for 43 or the next container.
        container->attributes().setContextVendorID(contextVendorID);
        // The container joins the store so that options beside it can be found. It stays there, so
        // each call leaves one more 43 behind.
        store->append(container, CTagPath());
        CVendorIDResolver resolver(container.get(), store.get());
        return resolver.find(CVendorID(current));
    }
    void add(uint32_t tag, const std::string& value) {
        COptionPtr option = context.create(tag);
        option->string(value);
        store->append(option, CTagPath());
    }

    // Declared before store, so it is destroyed after it and outlives the options created from it.
    TestContext context;
    COptionPtr store;
};

TEST_F(Resolver, NumbersExpressionsAndTheEmptyForm) {
    EXPECT_EQ(resolve("").string(), "9");
    EXPECT_EQ(resolve("0x10").string(), "16");
    EXPECT_EQ(resolve("010").string(), "8");
    EXPECT_EQ(resolve("0").string(), "0");
    // Reading stops at the first character that is no digit, so "12ab" gives 12. "abc" has no
    // leading number and is refused.
    EXPECT_EQ(resolve("12ab").string(), "12");
    // Square brackets enclose an expression, here 300 + 11 = 311, and blanks around it are
    // ignored.
    EXPECT_EQ(resolve(" [ 300 + 11 ] ").string(), "311");
    expectFailure([&] { resolve("abc"); }, "Cannot switch vendor id contexts.",
                  "Failed to decipher context vendor id 'abc'.");
}

TEST_F(Resolver, ResolverOptionsGiveTheEnterpriseNumber) {
    context.vendor("MSFT 5.0", 311);
    add(60, "MSFT 5.0");
    add(200, "4491");
    // Option 60 holds a class name, which the vendor catalogue turns into 311. Option 200 below
    // holds the number itself.
    EXPECT_EQ(resolve("<60>").string(), "311");
    // Entries are tried in order: 77 is not in the store, so 200 supplies the id.
    EXPECT_EQ(resolve("<77,200>").string(), "4491");
    // An empty entry stands for the current id, so the result is 9 and option 200 is not used.
    EXPECT_EQ(resolve("<,200>").string(), "9");
    expectFailure([&] { resolve("<>"); }, "Cannot resolve vendor id for options contained in 43.",
                  "Resolver option  does not exist in this container.");
    expectFailure([&] { resolve("<77>"); },
                  "Cannot resolve vendor id for options contained in 43.",
                  "Resolver option 77 does not exist in this container.");
    add(124, "5");
    expectFailure([&] { resolve("<124>"); }, "Cannot resolve vendor id.",
                  "Resolver option is an unrecognized data type.");
    add(125, "0");
    // Zero is refused when it comes from an option, although the plain context text "0" is
    // accepted as vendor id 0.
    expectFailure([&] { resolve("<125>"); },
                  "Cannot resolve vendors-specific options from vendor id contained in option "
                  "'125'.",
                  "Reserved enterprise identifier '0' is not a valid vendor id.");
}

// The same definitions and helpers under family 6, where the resolver treats paths outside the
// container's own chain differently.
class ResolverV6 : public Resolver {
protected:
    ResolverV6() : Resolver(6) {}
};

TEST_F(ResolverV6, PathsOutsideTheContainerChainFailAtOnce) {
    add(200, "4491");
    // Option 200 is in the store, yet the message names it as missing: for this family it is not
    // accepted for a container 43, and the second entry does not rescue the search.
    expectFailure([&] { resolve("<200,43/1>"); },
                  "Cannot resolve vendor id for options contained in 43.",
                  "Resolver option 200 does not exist in this container.");
}

TEST(COptionDefinitionSharing, OptionsShareTheEntryUntilOneChangesItsOwn) {
    TestContext context(4);
    context.define("43", "subencoded", "vendor");
    context.define("43/1", "string", "sub", "max_instances=3");
    context.define("12", "string", "host-name");
    COptionLookup& lookup = *context.provider.lookup.get();
    COptionPtr a = context.create(12), b = context.create(12);
    COptionPtr parent = context.create(43);
    COptionPtr sub = context.create(1, parent.get());
    // Top-level and sub-option entries alike are the catalogue's own objects.
    EXPECT_EQ(&a->definition(), lookup.find(CTagPath(12u), CVendorID(0)));
    EXPECT_EQ(&b->definition(), &a->definition());
    EXPECT_EQ(&sub->definition(), lookup.find(CTagPath("43/1"), CVendorID(0)));
    EXPECT_EQ(sub->definition().maxInstances(), 3u);

    // attributes() is the access for changes and separates the option from the shared entry, while
    // definition() only reads. Using attributes() just to read would give up the sharing.
    a->attributes().setName("changed");
    EXPECT_EQ(a->definition().name(), "changed");
    EXPECT_EQ(b->definition().name(), "host-name");
    EXPECT_EQ(lookup.locate(CTagPath(12u), CVendorID(0), true)->name(), "host-name");
    // A copy of a changed option has its own copy: later changes of either stay apart.
    COptionPtr copy = a->clone(&context, nullptr);
    EXPECT_EQ(copy->definition().name(), "changed");
    a->attributes().setName("again");
    copy->attributes().setDescription("copy only");
    EXPECT_EQ(copy->definition().name(), "changed");
    EXPECT_EQ(a->definition().description(), "");
    *b.get() = *a.get();
    EXPECT_EQ(b->definition().name(), "again");
    // The assignment above gave b the changed definition as its own copy, so this later change of
    // a must not show in b.
    a->attributes().setName("third");
    EXPECT_EQ(b->definition().name(), "again");
    // Blanking an entry leaves the catalogue as it was.
    a->reset();
    EXPECT_EQ(a->definition().tagPath().string(), "0xffffffff");
    EXPECT_EQ(lookup.locate(CTagPath(12u), CVendorID(0), true)->name(), "host-name");
}

TEST(COptionDefinitionSharing, ReplacedClearedAndGoneCataloguesLeaveOptionsTheirDefinition) {
    // Declared outside the block so that the option outlives the context and the catalogue it came
    // from.
    COptionPtr kept;
    {
        TestContext context(4);
        context.define("12", "string", "old");
        COptionPtr before = context.create(12);
        context.define("12", "string", "new", "description=second");
        COptionPtr after = context.create(12);
        EXPECT_EQ(before->definition().name(), "old");
        EXPECT_EQ(after->definition().name(), "new");
        context.provider.lookup->clear();
        EXPECT_EQ(before->definition().name(), "old");
        EXPECT_EQ(after->definition().description(), "second");
        expectFailure([&] { context.create(12); },
                      "Cannot find attributes for tag 12, vendor id 0.",
                      "No option with this tag/id exists.");
        kept = after;
    }
    EXPECT_EQ(kept->definition().name(), "new");
    EXPECT_EQ(kept->definition().tagPath().string(), "12");
}

TEST(COptionDefinitionSharing, EveryChangeOfACatalogueGivesANewGeneration) {
    TestContext one(4), two(4);
    const COptionLookup& a = *one.provider.lookup.get();
    const COptionLookup& b = *two.provider.lookup.get();
    // Even two catalogues set up alike differ, so a generation cannot be a count that each
    // catalogue starts afresh.
    EXPECT_NE(a.generation(), b.generation());
    const uint64_t first = a.generation();
    one.define("12", "string", "host-name");
    const uint64_t second = a.generation();
    EXPECT_NE(second, first);
    one.provider.lookup->clear();
    EXPECT_NE(a.generation(), second);
    // Only inequality is checked. The test promises no order between generations.
    EXPECT_NE(a.generation(), b.generation());
}

} // namespace
