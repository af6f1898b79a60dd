// class_b/dhcp/dhcp_base/tests/COptionTest.cpp
// The option interface over the storage options: values, copies, resets, storage access and the
// output filter.
#include "class_b/dhcp/dhcp_base/COptionStore.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace qel;

using namespace dhcp::test;
using qel::test::expectFailure;

namespace {

// Type names as the catalogue definitions spell them; the first test defines and creates an option
// of each.
const char* const kTypes[] = {"8bit",  "16bit",      "24bit",  "32bit",         "64bit",
                              "string", "ipaddress", "boolean", "time",         "byte_sequence",
                              "subencoded", "topencoded", "dnsname", "expression", "control",
                              "fixed_offset", "snmp_oid", "ip_endpoint"};

TEST(COptionNew, EveryTypeStartsEmptyWithItsTypeAndNoParent) {
    TestContext context(4);
    for (const char* type : kTypes) {
        // Tag 200 is defined anew for each type, so the option must be created after it to pick up
        // the present type.
        context.define("200", type, "probe");
        COptionPtr option = context.create(200);
        EXPECT_EQ(option->attributes().type().string(), type);
        EXPECT_EQ(option->valueCount(), 0u) << type;
        // A varbind option's size is an estimate that is never 0.
        EXPECT_EQ(option->valueLength(), std::string(type) == "snmp_oid" ? 4u : 0u) << type;
        EXPECT_EQ(option->parent(), nullptr);
        // The name stays empty although the definition was given the text "probe".
        EXPECT_EQ(option->name(), "");
        // Of the types listed, only these two report that they hold other options; topencoded does
        // not.
        EXPECT_EQ(option->isEncapsulating(),
                  std::string(type) == "subencoded" || std::string(type) == "fixed_offset");
    }
}

TEST(COptionValues, TextAppendsAndResetBlanks) {
    TestContext context(4);
    context.define("3", "ipaddress", "routers");
    COptionPtr option = context.create(3);
    // One text may carry several values separated by commas, and a second call adds to them
    // instead of replacing them, which gives three addresses below.
    option->string(std::string("10.0.0.1,10.0.0.2"));
    option->string(std::string("10.0.0.3"));
    EXPECT_EQ(option->string(), "10.0.0.1, 10.0.0.2, 10.0.0.3");
    // The JSON form is the bare list of quoted values, without brackets around it.
    EXPECT_EQ(option->json(), "\"10.0.0.1\", \"10.0.0.2\", \"10.0.0.3\"");
    // A reset drops the definition along with the values: the tag path becomes 0xffffffff and the
    // type UNKNOWN.
    option->reset();
    EXPECT_EQ(option->valueCount(), 0u);
    EXPECT_EQ(option->attributes().tagPath().string(), "0xffffffff");
    EXPECT_EQ(option->attributes().type().type(), COptionType::UNKNOWN);

    context.define("2", "24bit", "offset");
    COptionPtr wide = context.create(2);
    wide->string(std::string("1,2,3,4"));
    // Four values of three bytes each make 12.
    EXPECT_EQ(wide->valueLength(), 12u);
}

// What decides whether values can be assigned is the C++ type they are stored as, not the option
// type: 24bit values go into a 32bit option and dnsname values into a string option, but addresses
// are refused there.
TEST(COptionStorage, GoesByValueTypeSoCodesOfOneTypeShareValues) {
    TestContext context(4);
    context.define("1", "24bit", "a");
    context.define("2", "32bit", "b");
    context.define("3", "string", "c");
    context.define("4", "dnsname", "d");
    context.define("5", "ipaddress", "e");
    context.define("6", "boolean", "f");
    COptionPtr small = context.create(1), big = context.create(2);
    small->string(std::string("7"));
    big->assignValues(*small.get());
    EXPECT_EQ(big->string(), "7");
    COptionPtr text = context.create(3), name = context.create(4);
    name->string(std::string("example.com"));
    text->assignValues(*name.get());
    // The copied values are printed in the way of the receiving option, here as a quoted string.
    EXPECT_EQ(text->string(), "\"example.com\"");
    COptionPtr address = context.create(5);
    address->string(std::string("10.0.0.1"));
    // The failure names option 5, the source whose storage was asked for the wrong type, and not
    // the option being assigned to.
    expectFailure([&] { text->assignValues(*address.get()); },
                  "Cannot access storage for option 5.", "Option is not of the implied type.");
    // The refused assignment leaves the earlier value in place, so a failure does not empty the
    // target.
    EXPECT_EQ(text->valueCount(), 1u);

    COptionPtr flags = context.create(6), copy = context.create(6);
    // Fills the list directly through storage, with alternating values, instead of going through
    // text.
    for (int i = 0; i < 33; ++i)
        flags->storage<bool>().push_back(i % 2 == 0);
    copy->assignValues(*flags.get());
    EXPECT_EQ(copy->valueCount(), 33u);
    copy->clearValues();
    EXPECT_EQ(copy->valueCount(), 0u);
}

TEST(COptionStorage, ACopyReachesItsOwnListAndOtherTypesAreRefused) {
    TestContext context(4);
    context.define("3", "ipaddress", "routers");
    COptionPtr store = context.store();
    store->append(context.create(3), CTagPath());
    // The cast is unchecked, so context.store() has to hand back a real COptionStore. Copying it
    // gives a list of its own that starts empty: the routers option stays only in the original.
    const COptionStore copy(*static_cast<COptionStore*>(store.get()));
    EXPECT_NE(&copy.storage<COptionPtr>(), &store->storage<COptionPtr>());
    EXPECT_EQ(copy.storage<COptionPtr>().size(), 0u);
    EXPECT_EQ(store->storage<COptionPtr>().size(), 1u);
    COptionPtr routers = store->storage<COptionPtr>()[0];
    routers->string(std::string("10.0.0.1"));
    EXPECT_EQ(routers->storage<qel::CIPAddress>().size(), 1u);
    // Each entry pairs a call asking for the wrong value type with the message it must raise. Both
    // the const and the plain access are covered, and the copied store is named by its own tag,
    // 0xfffffffe.
    const std::pair<std::function<void()>, const char*> refused[] = {
        {[&] { routers->storage<uint32_t>(); }, "Cannot access storage for option 3."},
        {[&] { static_cast<const COption&>(*routers.get()).storage<std::string>(); },
         "Cannot access storage for option 3."},
        {[&] { copy.storage<qel::CIPAddress>(); }, "Cannot access storage for option 0xfffffffe."},
    };
    for (const auto& [call, message] : refused)
        expectFailure(call, message, "Option is not of the implied type.");
}

TEST(COptionClone, CopiesValuesIntoAListOfItsOwn) {
    TestContext context(4);
    context.define("12", "string", "host-name");
    COptionPtr option = context.create(12);
    option->string(std::string("a"));
    // Cloned into the same context without a parent. The later append to the clone must not show
    // in the original, which proves that the lists are separate.
    COptionPtr copy = option->clone(&context, nullptr);
    copy->string(std::string("b"));
    EXPECT_EQ(option->string(), "\"a\"");
    EXPECT_EQ(copy->string(), "\"a\", \"b\"");
}

// Runs the same container of five slots through cut points from 0 to beyond its end, then repeats
// the idea with plain address values.
TEST(COptionClearFrom, LetsTheLaterValuesGoAsClearValuesDoes) {
    TestContext context(4);
    context.define("43", "subencoded", "vendor-encapsulated");
    context.define("43/1", "8bit", "first");
    context.define("3", "ipaddress", "routers");
    COptionPtr other = context.create(43);
    for (size_t first : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(4), size_t(99)}) {
        COptionPtr vendor = context.create(43);
        // Keeps a second reference to each member, so its parent can still be read after the
        // container has let it go.
        std::vector<COptionPtr> held;
        for (int i = 0; i < 4; ++i)
            held.push_back(vendor->append(context.create(1, vendor.get()), CTagPath()));
        // A member linked to another container keeps that link; an empty one is skipped.
        held[3]->setParent(other.get());
        // Adds an empty pointer as the fifth slot; clearing has to step over it without asking it
        // for a parent.
        vendor->storage<COptionPtr>().emplace_back();
        vendor->clearValuesFrom(first);
        // A cut point past the end keeps all five slots, so 99 acts as 5.
        const size_t kept = std::min<size_t>(first, 5);
        ASSERT_EQ(vendor->valueCount(), kept) << first;
        for (size_t i = 0; i < 4; ++i) {
            // Members that are kept still point to vendor and those let go have no parent, except
            // member 3, which keeps its link to the other container in both cases. With first = 2,
            // members 0 and 1 are kept and member 2 loses its parent.
            const COption* expected = i == 3 ? other.get() : i < kept ? vendor.get() : nullptr;
            EXPECT_EQ(held[i]->parent(), expected) << first << " " << i;
            if (i < kept) {
                EXPECT_EQ(vendor->storage<COptionPtr>()[i].get(), held[i].get());
            }
        }
        vendor->clearValues();
    }
    COptionPtr routers = context.create(3);
    routers->string(std::string("10.0.0.1,10.0.0.2,10.0.0.3"));
    // Starting beyond the last value changes nothing, and starting at 0 further down empties the
    // list.
    routers->clearValuesFrom(5);
    EXPECT_EQ(routers->string(), "10.0.0.1, 10.0.0.2, 10.0.0.3");
    routers->clearValuesFrom(1);
    EXPECT_EQ(routers->string(), "10.0.0.1");
    routers->clearValuesFrom(0);
    EXPECT_EQ(routers->valueCount(), 0u);
}

// The tag an option answers (and that finds it in a store) is always its definition's, however
// the definition came to it.
TEST(COptionTag, FollowsEveryChangeOfTheDefinition) {
    TestContext context(4);
    context.define("200", "8bit", "probe");
    context.define("5", "8bit", "other-probe");
    COptionPtr option = context.create(200);
    COptionPtr other = context.create(5);
    // The store holds the same option object, so each change below happens while the option is
    // already in the list.
    COptionPtr store = context.store();
    store->append(option, CTagPath());
    // The steps build on one another, each starting from the state the last one left. The shared
    // definition is a copy of other's, so that option keeps its own definition object.
    const std::pair<const char*, std::function<void()>> kSteps[] = {
        {"made from the catalogue", [] {}},
        {"its own definition changed", [&] { option->attributes().setTagPath(CTagPath(201u)); }},
        {"another's definition shared", [&] { option->shareDefinition(
                                                  std::make_shared<COptionAttributes>(
                                                      other->definition())); }},
        {"assigned from another", [&] { *option.get() = *other.get(); }},
        {"changed again after sharing", [&] { option->attributes().setTagPath(CTagPath(202u)); }},
        {"reset", [&] { option->reset(); }},
    };
    for (const auto& [name, step] : kSteps) {
        SCOPED_TRACE(name);
        step();
        // Read afresh from the definition after each step, so one check fits them all: the tag is
        // 201 after the first change, 5 after sharing, then 202.
        const uint32_t tag = option->definition().tag();
        EXPECT_EQ(option->tag(), tag);
        // The store must find the option under its present tag, so it cannot rely on the tag it
        // had when appended.
        EXPECT_EQ(store->find(CTagPath(tag)).get(), option.get());
        // Changing option after it was assigned from other must not reach back into other's
        // definition.
        EXPECT_EQ(other->tag(), 5u);
    }
}

TEST(COptionFullTagPath, RunsFromTheTopContainerDown) {
    TestContext context(4);
    context.define("82", "subencoded", "relay-agent");
    context.define("82/1", "byte_sequence", "circuit-id");
    COptionPtr store = context.store();
    COptionPtr relay = context.create(82);
    store->append(relay, CTagPath());
    // Created with relay as parent, so tag 1 takes the definition 82/1.
    COptionPtr circuit = context.create(1, relay.get());
    relay->append(circuit, CTagPath());
    // The path is built through the parents. The store that holds relay adds no tag of its own, as
    // the next line shows.
    EXPECT_EQ(circuit->fullTagPath().string(), "82/1");
    EXPECT_EQ(relay->fullTagPath().string(), "82");
}

TEST(COptionOutputFilter, LeavesOutServerControlAndExcludedOptions) {
    TestContext v4(4), v6(6);
    v4.define("1500", "8bit", "control-value");
    v4.define("3", "ipaddress", "routers");
    v6.define("100001", "8bit", "control-value");
    // An excluded value of -1 means that nothing is left out by tag for that case.
    struct Case {
        TestContext* context;
        uint32_t tag;
        const char* value;
        bool includeControl;
        int32_t excluded;
        bool written;
    } const cases[] = {
        {&v4, 1500, "1", true, -1, true},      {&v4, 1500, "1", false, -1, false},
        {&v4, 3, "10.0.0.1", false, -1, true}, {&v4, 3, "10.0.0.1", true, 3, false},
        {&v6, 100001, "1", false, -1, false},  {&v6, 100001, "1", true, -1, true},
    };
    for (const auto& c : cases) {
        COptionPtr option = c.context->create(c.tag);
        option->string(std::string(c.value));
        uint8_t buffer[32];
        // A new output for each case, so no setting or exclusion carries over to the next.
        COptionOutputContext output(nullptr);
        output.setIncludeServerControl(c.includeControl);
        if (c.excluded != -1)
            output.exclude(c.excluded);
        // The output calls return the position after what they wrote, so getting buffer back means
        // that nothing was written. The filter has to hold for the whole option and for its value
        // alone.
        EXPECT_EQ(option->fullOutput(buffer, sizeof buffer, output) != buffer, c.written) << c.tag;
        EXPECT_EQ(option->valueOutput(buffer, sizeof buffer, output) != buffer, c.written) << c.tag;
    }
}

// Uses one output for options of two families. Tag 1500 is server control in family 4 but an
// ordinary option in family 6, so an answer worked out for one context must not be reused for the
// other.
TEST(COptionOutputFilter, OneSerialisationFollowsTheFamilyOfEachOptionAndManyExclusions) {
    TestContext v4(4), v6(6);
    v4.define("1500", "8bit", "control-value");
    v6.define("1500", "8bit", "plain-value");
    v6.define("100001", "8bit", "control-value");
    for (int tag = 1; tag <= 20; ++tag)
        v4.define(std::to_string(tag), "8bit", "value-" + std::to_string(tag));
    COptionOutputContext output(nullptr);
    output.setIncludeServerControl(false);
    // Leaves out the ten odd tags from 1 to 19, so each even tag between them has neighbours left
    // out and must still be written.
    for (int tag = 1; tag <= 20; tag += 2)
        output.exclude(tag);
    output.exclude(3); // twice is once
    uint8_t buffer[32];
    // Every call shares the same output, so what it judged for the previous option is still there
    // when the next one is written.
    auto written = [&](TestContext& context, uint32_t tag) {
        COptionPtr option = context.create(tag);
        option->string(std::string("1"));
        return option->fullOutput(buffer, sizeof buffer, output) != buffer;
    };
    // Options of both families alternate in one serialisation: each is judged by its own.
    const struct {
        TestContext* context;
        uint32_t tag;
        bool written;
    } cases[] = {
        {&v4, 1500, false}, {&v6, 1500, true},  {&v6, 100001, false}, {&v4, 1500, false},
        {&v4, 1, false},    {&v4, 2, true},     {&v4, 15, false},     {&v4, 17, false},
        {&v4, 19, false},   {&v4, 20, true},    {&v6, 1500, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(written(*c.context, c.tag), c.written) << c.tag;
    // Asks the filter directly, beside the results seen through writing: 19 is left out while 18,
    // between two such tags, is not.
    EXPECT_TRUE(output.isExcluded(19));
    EXPECT_FALSE(output.isExcluded(18));

    // A context of no known family cannot say what is a control option.
    TestContext odd(4);
    odd.define("7", "8bit", "seven");
    COptionPtr seven = odd.create(7);
    seven->string(std::string("1"));
    // The family is changed only after the option has been defined, created and given its value,
    // so the output is the first step here to meet the unknown family.
    odd.familyObject()._family = 1;
    COptionOutputContext strict(nullptr);
    // Server control must be left out here, since that is what makes the output need the family's
    // range.
    strict.setIncludeServerControl(false);
    // An unknown family raises a failure instead of counting as a yes or a no, and the message
    // names the option being written.
    expectFailure([&] { seven->fullOutput(buffer, sizeof buffer, strict); },
                  "Cannot determine if option 7 is a server control option.",
                  "Unknown protocol family.");
}

} // namespace
