// class_b/dhcp/dhcp_base/tests/COptionFactoryTest.cpp
// Creation by type, tag and value, the per-type pools that grow and fall back, and clones.
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

using namespace qel;

using namespace dhcp::test;
using qel::test::expectFailure;

namespace {

class Factory : public ::testing::Test {
protected:
    Factory() : context(4) {
        context.define("3", "ipaddress", "routers");
        context.define("2", "24bit", "offset");
        context.define("12", "string", "host-name");
        context.define("43", "subencoded", "vendor");
        context.define("43/1", "8bit", "one");
        context.define("51", "time", "lease-time");
        context.define("82", "byte_sequence", "blob");
        context.define("54", "ip_endpoint", "endpoint");
        context.define("19", "boolean", "forward");
    }
    COptionFactory& factory() { return *context.provider.factory.get(); }
    COptionPtrPool::Pool* pool(int32_t type) {
        return context.provider.optionPointerPool()->pool(type);
    }

    TestContext context;
};

TEST_F(Factory, PoolsFillOnFirstUseAndGrowInDoublingBatches) {
    std::vector<COptionPtr> held;
    held.push_back(context.create(3));
    EXPECT_EQ(pool(7)->size(), 20u);
    for (int i = 1; i < 20; ++i)
        held.push_back(context.create(3));
    EXPECT_EQ(pool(7)->size(), 20u);
    held.push_back(context.create(3));
    EXPECT_EQ(pool(7)->size(), 60u);
    EXPECT_EQ(pool(7)->name(), "ipaddress options");
    while (held.size() < 300)
        held.push_back(context.create(3));
    EXPECT_EQ(pool(7)->size(), 300u);
    // At its limit the pool stays as it is and further options are built on their own.
    held.push_back(context.create(3));
    EXPECT_EQ(pool(7)->size(), 300u);
    EXPECT_EQ(held.back()->attributes().name(), "routers");
}

TEST_F(Factory, ARecycledOptionComesBackBlankWithItsNewDefinition) {
    COptionPtr first = context.create(3);
    first->string(std::string("10.0.0.1"));
    COption* address = first.get();
    first = COptionPtr();
    COptionPtr container = context.create(43);
    std::vector<COptionPtr> more;
    COptionPtr again;
    for (int i = 0; i < 20 && again.get() != address; ++i) {
        again = context.create(3);
        more.push_back(again);
    }
    ASSERT_EQ(again.get(), address);
    EXPECT_EQ(again->valueCount(), 0u);
    EXPECT_EQ(again->attributes().name(), "routers");
    EXPECT_EQ(again->parent(), nullptr);
}

TEST_F(Factory, ARecycledOptionTakesItsNewDefinitionAndParentWhateverItHadBefore) {
    context.define("6", "ipaddress", "dns");
    context.define("43/2", "ipaddress", "two");
    COptionPtr vendor = context.create(43);
    COptionLookup& lookup = *context.provider.lookup.get();
    const COptionAttributes& routers = **lookup.findShared(CTagPath(3u), CVendorID::standard);
    const COptionAttributes& two = **lookup.findShared(CTagPath("43/2"), CVendorID::standard);
    // What the entry was before it went back to the pool, and what it is made next.
    struct Case {
        const char* name;
        std::function<COptionPtr()> before;
        bool sub;
    } const cases[] = {
        {"the same definition", [&] { return context.create(3); }, false},
        {"another tag", [&] { return context.create(6); }, false},
        {"a sub-option", [&] { return context.create(2, vendor.get()); }, false},
        {"its own changed definition",
         [&] {
             COptionPtr o = context.create(3);
             o->attributes().setName("changed");
             return o;
         },
         false},
        {"the same definition, made a sub-option", [&] { return context.create(3); }, true},
        {"its own definition, made a sub-option",
         [&] {
             COptionPtr o = context.create(2, vendor.get());
             o->attributes().setName("changed");
             return o;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COptionPtr first = c.before();
        first->string(std::string("10.0.0.1,10.0.0.2"));
        COption* address = first.get();
        first = COptionPtr();
        std::vector<COptionPtr> more;
        COptionPtr again;
        for (int i = 0; i < 400 && again.get() != address; ++i) {
            again = c.sub ? context.create(2, vendor.get()) : context.create(3);
            more.push_back(again);
        }
        ASSERT_EQ(again.get(), address);
        EXPECT_EQ(again->valueCount(), 0u);
        EXPECT_EQ(&again->definition(), c.sub ? &two : &routers);
        EXPECT_EQ(again->parent(), c.sub ? vendor.get() : nullptr);
        EXPECT_EQ(again->fullTagPath().string(), c.sub ? "43/2" : "3");
        // A change now is the option's own again; the catalogue keeps its entry.
        again->attributes().setName("mine");
        EXPECT_EQ(again->definition().name(), "mine");
        EXPECT_EQ(routers.name(), "routers");
        EXPECT_EQ(two.name(), "two");
    }
}

TEST_F(Factory, ContainersAreNeverPooled) {
    COptionPtr a = context.create(43), b = context.create(43);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(pool(11)->size(), 0u);
    EXPECT_EQ(pool(12)->size(), 0u);
    EXPECT_EQ(context.store()->name(), "test-options");
    EXPECT_EQ(pool(12)->size(), 0u);
}

TEST_F(Factory, AContainerIsMadeOnItsOwnWithTheCatalogueDefinitionAndItsParent) {
    context.define("43/3", "subencoded", "inner");
    context.define("43/3/1", "8bit", "leaf");
    COptionLookup& lookup = *context.provider.lookup.get();
    COptionPtr top = context.create(43);
    COptionPtr inner = context.create(3, top.get());
    struct Case {
        const char* name;
        COptionPtr made;
        COption* parent;
        const char* path;
        int32_t holders; // no pool holds one
    } const cases[] = {
        {"top-level", top, nullptr, "43", 2},
        {"inside a container", inner, top.get(), "43/3", 2},
        {"a second one of the tag", context.create(43), nullptr, "43", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.made.isValid());
        EXPECT_EQ(c.made.count(), c.holders);
        EXPECT_EQ(c.made->parent(), c.parent);
        EXPECT_EQ(c.made->fullTagPath().string(), c.path);
        EXPECT_EQ(&c.made->definition(),
                  lookup.findShared(CTagPath(c.path), CVendorID::standard)->get());
        EXPECT_EQ(c.made->valueCount(), 0u);
    }
    EXPECT_NE(cases[0].made.get(), cases[2].made.get());
    // A change is the container's own; the catalogue and the other container keep theirs.
    top->attributes().setName("mine");
    EXPECT_EQ(top->definition().name(), "mine");
    EXPECT_EQ(cases[2].made->definition().name(), "vendor");
    // Its members read from the wire point to it.
    COptionInputContext input(nullptr, inner.get());
    const uint8_t leaf[] = {1, 1, 9};
    inner->valueInput(leaf, sizeof leaf, input);
    ASSERT_EQ(inner->valueCount(), 1u);
    EXPECT_EQ(inner->storage<COptionPtr>()[0]->parent(), inner.get());
    EXPECT_EQ(pool(11)->size(), 0u);
}

TEST_F(Factory, RefusesTypesWithoutStorageAndTypesThatDisagreeWithTheDefinition) {
    for (int32_t type : {5, 19, 20, -1})
        expectFailure([&] { factory().createLike(3, CVendorID(0), type, nullptr); },
                      "Cannot create an option having type 'unknown'.",
                      "Invalid type specification.");
    expectFailure([&] { factory().createLike(3, CVendorID(0), COptionType::STRING, nullptr); },
                  "Cannot create option 3 as type 'string'.",
                  "Its definition has type 'ipaddress'.");
    expectFailure([&] { factory().createByTag(77, CVendorID(0), nullptr, true); },
                  "Cannot find attributes for tag 77, vendor id 0.",
                  "No option with this tag/id exists.");
    EXPECT_FALSE(factory().createByTag(77, CVendorID(0), nullptr, false).isValid());
}

TEST_F(Factory, CreatesOptionsFromVariantValues) {
    COptionPtr routers = factory().create(3, CVendorID(0), qel::CVariant(qel::CIPAddress("10.0.0.9")),
                                          nullptr);
    EXPECT_EQ(routers->string(), "10.0.0.9");
    COptionPtr offset = factory().create(2, CVendorID(0), qel::CVariant(int64_t{0x1'0000'0005}),
                                         nullptr);
    EXPECT_EQ(offset->string(), "5");
    COptionPtr name = factory().create(
        12, CVendorID(0), qel::CVariant(CVariantType(CVariantType::STRING), std::string("host")),
        nullptr);
    EXPECT_EQ(name->string(), "\"host\"");
    EXPECT_EQ(factory().create(51, CVendorID(0), qel::CVariant(qel::CTimeT(60)), nullptr)->string(),
              "60");
    EXPECT_EQ(factory().create(82, CVendorID(0), qel::CVariant(qel::CHexStore("01-02")), nullptr)
                  ->string(),
              "01-02");
    EXPECT_EQ(factory().create(19, CVendorID(0), qel::CVariant(true), nullptr)->string(), "true");
    expectFailure([&] { factory().create(3, CVendorID(0), qel::CVariant(), nullptr); },
                  "Cannot create an option of type 'unknown'.", "Invalid type specification.");
    expectFailure([&] { factory().create(3, CVendorID(0), qel::CVariant(int64_t{1}), nullptr); },
                  "Cannot create integer option.", "Unknown integer type.");
}

TEST_F(Factory, WithoutPoolsEveryOptionIsBuiltNew) {
    context.provider.pooled = false;
    COptionPtr a = context.create(3);
    COptionPtr b = context.create(3);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->attributes().name(), "routers");
}

TEST_F(Factory, PoolsOfTwoThreadsAreTheirOwn) {
    // Each thread reads and releases options of one type many times over; the pools of the two
    // threads never share an entry.
    std::vector<COption*> seen[2];
    const auto work = [&](int index) {
        for (int round = 0; round < 2000; ++round) {
            std::vector<COptionPtr> held;
            for (int i = 0; i < 25; ++i) {
                COptionPtr option = context.create(3);
                option->string(std::string("10.0.0.") + std::to_string(i));
                EXPECT_EQ(option->valueCount(), 1u);
                held.push_back(option);
            }
            if (round == 0)
                for (const auto& option : held)
                    seen[index].push_back(option.get());
        }
    };
    std::thread first(work, 0), second(work, 1);
    first.join();
    second.join();
    for (COption* a : seen[0])
        for (COption* b : seen[1])
            EXPECT_NE(a, b);
}

} // namespace

namespace {

TEST_F(Factory, SubOptionsTakeTheDefinitionOfTheirWholePath) {
    context.define("43/2", "subencoded", "nested");
    context.define("43/2/1", "16bit", "inner-one");
    context.define("43/2/2/5", "8bit", "too-far");
    context.define("82/1", "8bit", "not-under-a-container");
    context.define("tagpath=43/2/1\ntype=string\nname=vendored\nvendor_id=9\n");
    COptionPtr top = context.create(43);
    COptionPtr nested = context.create(2, top.get());
    ASSERT_EQ(nested->definition().name(), "nested");
    struct Row {
        COption* parent;
        uint32_t tag;
        int32_t vendor;
        const char* name; // null: not filed under that path
    } rows[] = {
        {top.get(), 1, 0, "one"},        {nested.get(), 1, 0, "inner-one"},
        {nested.get(), 1, 9, "vendored"}, {top.get(), 1, 9, nullptr},
        {nested.get(), 2, 0, nullptr},   {nested.get(), 5, 0, nullptr},
        {top.get(), 5, 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.tag) + " vendor " + std::to_string(row.vendor));
        const CVendorID vendor(row.vendor);
        COptionPtr made = factory().createByTag(static_cast<int32_t>(row.tag), vendor, row.parent,
                                                false);
        if (row.name == nullptr) {
            EXPECT_FALSE(made.isValid());
            // Refused as the catalogue refuses the whole path.
            CTagPath path = row.parent->fullTagPath();
            path.push_back(row.tag);
            std::string expected;
            try {
                context.provider.optionLookup()->locate(path, vendor, true);
            } catch (qel::CException& e) {
                expected = e.reason().text();
            }
            ASSERT_FALSE(expected.empty());
            try {
                factory().createByTag(static_cast<int32_t>(row.tag), vendor, row.parent, true);
                ADD_FAILURE() << "no failure";
            } catch (qel::CException& e) {
                EXPECT_EQ(e.reason().text(), expected);
            }
            continue;
        }
        ASSERT_TRUE(made.isValid());
        EXPECT_EQ(made->definition().name(), row.name);
        EXPECT_EQ(made->parent(), row.parent);
    }
}

/// One step of a catalogue's life: a change, then what two makes of the tag give.
enum CatalogueChange { None, Define, Clear, NewCatalogue };
struct CatalogueStep {
    CatalogueChange change;
    const char* path;
    const char* type;
    const char* name;
    int32_t tag;
    const char* expected;
};

/// Applies each step's change to the context's catalogue, then makes its tag twice.
void followCatalogue(TestContext& context, const std::vector<CatalogueStep>& steps,
                     const std::function<std::string(int32_t)>& made) {
    for (const auto& step : steps) {
        SCOPED_TRACE(step.expected);
        if (step.change == Clear)
            context.provider.lookup->clear();
        if (step.change == NewCatalogue)
            context.provider.lookup = COptionLookupPtr(new COptionLookup(nullptr));
        if (step.path != nullptr)
            context.define(step.path, step.type, step.name);
        EXPECT_EQ(made(step.tag), step.expected);
        EXPECT_EQ(made(step.tag), step.expected);
    }
}

TEST_F(Factory, SubOptionsFollowEveryCatalogueChange) {
    // However often a sub-option's definition was found, a made option has the catalogue's
    // current one: after a replaced entry, a new entry, a cleared or a replaced catalogue.
    COptionPtr top = context.create(43);
    followCatalogue(context,
                    {
                        {None, nullptr, nullptr, nullptr, 1, "one 8bit"},
                        {None, nullptr, nullptr, nullptr, 1, "one 8bit"},
                        {Define, "43/1", "16bit", "wider", 1, "wider 16bit"},
                        {Define, "43/7", "string", "seven", 7, "seven string"},
                        {None, nullptr, nullptr, nullptr, 1, "wider 16bit"},
                        {Clear, nullptr, nullptr, nullptr, 1, "none"},
                        {Define, "43/1", "time", "again", 1, "again time"},
                        {NewCatalogue, "43/1", "boolean", "fresh", 1, "fresh boolean"},
                        {None, nullptr, nullptr, nullptr, 7, "none"},
                    },
                    [&](int32_t tag) {
                        COptionPtr option =
                            factory().createByTag(tag, CVendorID::standard, top.get(), false);
                        if (!option.isValid())
                            return std::string("none");
                        return option->definition().name() + " " +
                               option->definition().type().string();
                    });
}

TEST_F(Factory, HeaderFieldsFollowEveryCatalogueChange) {
    // A header field (a negative tag) made again and again has the catalogue's current
    // definition: after a replaced entry, a cleared or a replaced catalogue, and beside an
    // option of a positive tag.
    followCatalogue(
        context,
        {
            {Define, "-19", "ipaddress", "yiaddr", DHCP4_YIADDR, "yiaddr ipaddress -19"},
            {None, nullptr, nullptr, nullptr, DHCP4_YIADDR, "yiaddr ipaddress -19"},
            {Define, "-19", "32bit", "wider", DHCP4_YIADDR, "wider 32bit -19"},
            {Define, "-18", "ipaddress", "ciaddr", DHCP4_CIADDR, "ciaddr ipaddress -18"},
            {None, nullptr, nullptr, nullptr, DHCP4_YIADDR, "wider 32bit -19"},
            {None, nullptr, nullptr, nullptr, 3, "routers ipaddress 3"},
            {Clear, nullptr, nullptr, nullptr, DHCP4_YIADDR, "none"},
            {Define, "-19", "time", "again", DHCP4_YIADDR, "again time -19"},
            {NewCatalogue, "-19", "boolean", "fresh", DHCP4_YIADDR, "fresh boolean -19"},
            {None, nullptr, nullptr, nullptr, DHCP4_CIADDR, "none"},
        },
        [&](int32_t tag) {
            COptionPtr option = factory().createByTag(tag, CVendorID::standard, nullptr, false);
            if (!option.isValid())
                return std::string("none");
            return option->definition().name() + " " + option->definition().type().string() +
                   " " + std::to_string(static_cast<int32_t>(option->tag()));
        });
}

TEST_F(Factory, TellsWhetherTheThreadsInnermostScopeIsItsOwn) {
    TestContext other(4);
    COptionFactory& another = *other.provider.factory.get();
    EXPECT_FALSE(factory().inScope());
    {
        COptionFactory::CatalogueScope outer(factory());
        EXPECT_TRUE(factory().inScope());
        EXPECT_FALSE(another.inScope());
        {
            COptionFactory::CatalogueScope inner(another);
            EXPECT_FALSE(factory().inScope());
            EXPECT_TRUE(another.inScope());
        }
        EXPECT_TRUE(factory().inScope());
        bool elsewhere = true;
        std::thread([&] { elsewhere = factory().inScope(); }).join();
        EXPECT_FALSE(elsewhere) << "a scope is its own thread's";
    }
    EXPECT_FALSE(factory().inScope());
}

TEST_F(Factory, OneScopeOverManyMakesFollowTheCatalogueChangedInPlace) {
    // An answer's options are made under one scope: an entry replaced, added or cleared in the
    // catalogue meanwhile (the way a host changes its own) is seen by the options made after,
    // sub-options and header fields alike, as without the scope.
    COptionPtr top = context.create(43);
    COptionFactory::CatalogueScope scope(factory());
    const auto made = [&](int32_t tag) {
        COptionPtr option = factory().createByTag(tag, CVendorID::standard,
                                                  tag > 0 ? top.get() : nullptr, false);
        if (!option.isValid())
            return std::string("none");
        return option->definition().name() + " " + option->definition().type().string();
    };
    followCatalogue(context,
                    {
                        {None, nullptr, nullptr, nullptr, 1, "one 8bit"},
                        {Define, "43/1", "16bit", "wider", 1, "wider 16bit"},
                        {Define, "43/7", "string", "seven", 7, "seven string"},
                        {Define, "-19", "ipaddress", "yiaddr", DHCP4_YIADDR, "yiaddr ipaddress"},
                        {Define, "-19", "32bit", "wider", DHCP4_YIADDR, "wider 32bit"},
                        {None, nullptr, nullptr, nullptr, 1, "wider 16bit"},
                        {Clear, nullptr, nullptr, nullptr, 1, "none"},
                        {None, nullptr, nullptr, nullptr, DHCP4_YIADDR, "none"},
                        {Define, "43/1", "time", "again", 1, "again time"},
                        {Define, "-19", "boolean", "again", DHCP4_YIADDR, "again boolean"},
                    },
                    made);
}

TEST_F(Factory, ManySubOptionPathsKeepTheirOwnDefinitions) {
    // More paths than the thread keeps, met in turns: each is made with its own definition.
    context.define("43/2", "subencoded", "nested");
    for (uint32_t tag = 1; tag <= 80; ++tag) {
        context.define("43/" + std::to_string(tag + 2), "8bit", "a" + std::to_string(tag));
        context.define("43/2/" + std::to_string(tag), "16bit", "b" + std::to_string(tag));
    }
    COptionPtr top = context.create(43);
    COptionPtr nested = context.create(2, top.get());
    for (int round = 0; round < 3; ++round)
        for (uint32_t tag = 1; tag <= 80; ++tag) {
            SCOPED_TRACE(tag);
            EXPECT_EQ(context.create(tag + 2, top.get())->definition().name(),
                      "a" + std::to_string(tag));
            EXPECT_EQ(context.create(tag, nested.get())->definition().name(),
                      "b" + std::to_string(tag));
        }
}

} // namespace

namespace {

TEST_F(Factory, ADuplicateCopiesValuesAndDefinitionAndRefusesWhatTheCatalogueNoLongerHolds) {
    COptionPtr routers = context.create(3);
    CValueTypeInserter::push_back(qel::CIPAddress("10.0.0.9"), routers);
    COptionPtr renamed = context.create(12);
    CValueTypeInserter::push_back(std::string("box"), renamed);
    renamed->attributes().setName("renamed");
    for (const COptionPtr& source : {routers, renamed}) {
        SCOPED_TRACE(source->definition().name());
        COptionPtr copy = factory().duplicate(source);
        ASSERT_TRUE(copy.isValid());
        EXPECT_NE(copy.get(), source.get());
        EXPECT_EQ(copy->string(), source->string());
        EXPECT_EQ(copy->definition().name(), source->definition().name());
        EXPECT_EQ(copy->sharesDefinition(), source->sharesDefinition());
        EXPECT_EQ(copy->parent(), nullptr);
        EXPECT_EQ(copy->context(), source->context());
        // A shared catalogue definition is shared by the copy too.
        if (source->sharesDefinition())
            EXPECT_EQ(&copy->definition(), &source->definition());
    }
    // The catalogue's tag 3 now has another type: the copy is refused as createLike refuses it.
    context.define("3", "string", "routers-text");
    expectFailure([&] { factory().duplicate(routers); }, "Cannot create option 3 as type 'ipaddress'.",
                  "Its definition has type 'string'.");
}

TEST_F(Factory, ADuplicateOfAHeaderFieldSharesTheCurrentCatalogueDefinition) {
    context.define("-19", "ipaddress", "yiaddr");
    COptionPtr yiaddr = factory().createByTag(DHCP4_YIADDR, CVendorID::standard, nullptr, true);
    CValueTypeInserter::push_back(qel::CIPAddress("192.0.2.10"), yiaddr);
    for (int round = 0; round < 2; ++round) {
        COptionPtr copy = factory().duplicate(yiaddr);
        EXPECT_EQ(&copy->definition(), &yiaddr->definition());
        EXPECT_EQ(copy->string(), "192.0.2.10");
    }
    // Another type in a new catalogue: the copy is refused as createLike refuses it.
    context.provider.lookup = COptionLookupPtr(new COptionLookup(nullptr));
    context.define("-19", "32bit", "wider");
    expectFailure([&] { factory().duplicate(yiaddr); }, "Cannot create option 0xffffffed as type 'ipaddress'.",
                  "Its definition has type '32bit'.");
}

} // namespace

namespace {

// A payload its definition cannot read (an empty address list, vendor data of a class the
// catalogue does not know) is kept as bytes under a definition of its own: its copy keeps it.
TEST_F(Factory, ADuplicateOfAnOptionKeptAsItsBytesKeepsThemAndItsDefinition) {
    struct Case {
        const char* tag;
        const char* bytes;
    } const cases[] = {{"3", ""}, {"43", "06-01-08-47-04-80-00-00-00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        COptionPtr catalogued = context.create(static_cast<uint32_t>(std::stoul(c.tag)));
        COptionPtr kept = factory().createUnread(catalogued->definition(), CVendorID::standard,
                                                 nullptr);
        CValueTypeInserter::push_back(qel::CHexStore(c.bytes), kept);
        COptionPtr copy;
        ASSERT_NO_THROW(copy = factory().duplicate(kept));
        EXPECT_NE(copy.get(), kept.get());
        EXPECT_EQ(copy->tag(), kept->tag());
        EXPECT_EQ(copy->definition().typeCode(), COptionType::BYTE_SEQUENCE);
        EXPECT_EQ(copy->definition().name(), catalogued->definition().name());
        EXPECT_EQ(CValueTypeConverter::asHexStore(copy, 0).string(),
                  CValueTypeConverter::asHexStore(kept, 0).string());
    }
}

} // namespace
