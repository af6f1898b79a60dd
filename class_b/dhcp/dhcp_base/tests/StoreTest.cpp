// class_b/dhcp/dhcp_base/tests/StoreTest.cpp
// The option store's line and JSON forms and deep copy, its transforms, fixed-offset options
// and expression options.
#include "class_b/dhcp/dhcp_base/COptionStore.h"
#include "class_b/dhcp/dhcp_base/COptionTransforms.h"
#include "class_b/dhcp/dhcp_base/CPktIOException.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include "class_a/standard/CParseException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace qel;

using namespace dhcp::test;
using qel::test::expectFailure;

namespace {

// Exercises option stores through a catalogue of a few definitions that the fixture puts into its
// own context. Most tests build a store from text lines, act on it and compare its line form, JSON
// or wire bytes with literal expectations. Later tests add definitions of their own for
// fixed-offset, sub-encoded and arrayed options, and read and write these as raw bytes. Tests that
// redefine a tag or compare contexts depend on each option belonging to the context that created
// it.
class Store : public ::testing::Test {
protected:
    explicit Store(int family = 4) : context(family) {
        // The instance limits matter to the merge tests: 0 means no limit, as for routers, while
        // dns stops at two. host-name names no limit, and a merge replaces its value.
        context.define("3", "ipaddress", "routers", "max_instances=0");
        context.define("6", "ipaddress", "dns", "max_instances=2");
        context.define("12", "string", "host-name");
        context.define("5", "8bit", "");
        context.define("51", "time", "lease-time");
        context.define("40", "expression", "computed");
        context.define("41", "16bit", "computed-number");
    }
    // The text goes through string(), which throws on a line it cannot take, so the helper also
    // serves inside expectFailure. Stores share the name "s" unless told otherwise, which is why
    // messages can read 's' and 's'.
    COptionPtr store(const std::string& text, const std::string& name = "s") {
        COptionPtr s = context.store(name, "option ");
        s->string(text);
        return s;
    }
    TestContext context;
};

TEST_F(Store, LineFormWritesPrefixNameAndValue) {
    COptionPtr s = store("option routers = 10.0.0.1\noption host-name = \"a b\"\n");
    EXPECT_EQ(s->string(), "option routers = 10.0.0.1\noption host-name = \"a b\"\n");
    COptionPtr unnamed = context.store("u", "option ");
    COptionPtr option = context.create(5);
    // With no name of its own, the option is written under the catalogue's name. Tag 5 gets that
    // name only after the option was made and filled, so the lookup has to happen when the line is
    // written.
    option->attributes().setName("");
    unnamed->append(option, CTagPath());
    option->string(std::string("7"));
    context.define("5", "8bit", "from-catalogue");
    EXPECT_EQ(unnamed->string(), "option from-catalogue = 7\n");
}

// Whatever definition stores start from, a change through attributes() must stay with the store it
// was made on. Checked for a store existing beforehand, for one made afterwards, and for both ways
// of making one.
TEST_F(Store, AStoresDefinitionIsItsOwnOnceChanged) {
    // Made by hand (tag path {4294967294}, type 12, no name) and by the factory.
    COptionPtr a(new COptionStore(&context, "a", "option "));
    COptionPtr b(new COptionStore(&context, "b", "option "));
    for (const COptionPtr& s : {a, b}) {
        EXPECT_EQ(s->definition().tagPath(), CTagPath(0xFFFFFFFEu));
        EXPECT_EQ(s->definition().typeCode(), COptionType::TOPENCODED);
        EXPECT_EQ(s->definition().name(), "");
        EXPECT_EQ(s->definition().maxInstances(), 1u);
    }
    COptionPtr made = context.store("m", "option ");
    // Copied before the change, as the value that later factory-made stores must still show.
    const std::string madeName = made->definition().name();
    for (const COptionPtr& changed : {a, made}) {
        changed->attributes().setName("changed");
        changed->attributes().setMaxInstances(7);
        EXPECT_EQ(changed->definition().name(), "changed");
        EXPECT_EQ(changed->definition().maxInstances(), 7u);
    }
    // Made after the changes, so it would show a default definition altered for everyone.
    COptionPtr later(new COptionStore(&context, "c", "option "));
    for (const COptionPtr& s : {b, later}) {
        EXPECT_EQ(s->definition().name(), "");
        EXPECT_EQ(s->definition().maxInstances(), 1u);
    }
    EXPECT_EQ(context.store("n", "option ")->definition().name(), madeName);
    EXPECT_EQ(context.store("n", "option ")->definition().maxInstances(), 1u);
    // The store's own name is separate from its definition's name, so renaming the definition
    // leaves it alone.
    EXPECT_EQ(a->name(), "a");
    EXPECT_EQ(b->name(), "b");
}

TEST_F(Store, RemovalLinesRemoveEarlierAndLaterLinesOfTheName) {
    COptionPtr s = store("option routers = 10.0.0.1\n option host-name = a\n");
    s->string("\t\n-option routers\noption routers = 10.0.0.2\noption ROUTERS = 10.0.0.3\n  \n");
    EXPECT_EQ(s->string(), "option host-name = \"a\"\noption routers = 10.0.0.3\n");
    expectFailure([&] { s->string(std::string("option nothing = 1")); },
                  "Cannot find tag for option named 'nothing', vendor id 0.",
                  "No option with this name/id exists.");
}

// Unlike string(), which throws for an unknown name, fromString() swallows the failure. The two
// options read before the bad line stay in the store.
TEST_F(Store, FromStringKeepsWhatWasReadAndThrowsNothing) {
    COptionPtr s = context.store("s", "option ");
    s->fromString("option routers = 10.0.0.1\noption host-name = x\noption unknown = 3\n");
    EXPECT_EQ(s->valueCount(), 2u);
}

TEST_F(Store, JSONFormReadsBackAndRefusesVendorIds) {
    // The host name holds a quote, braces and a comma, so reading it back fails if the reader
    // splits at such characters inside a quoted value.
    COptionPtr s = store("option routers = 10.0.0.1, 10.0.0.2\noption host-name = \"q\\\"{,}\"\n");
    const std::string json = s->json();
    EXPECT_EQ(json, "{\"protocol\": 4, \"data\": [{\"tagpath\": \"3\", \"name\": \"routers\", "
                    "\"type\": \"ipaddress\", \"arrayed\": \"false\", \"vendorid\": \"0\", "
                    "\"value\": [\"10.0.0.1\", \"10.0.0.2\"]}, {\"tagpath\": \"12\", \"name\": "
                    "\"host-name\", \"type\": \"string\", \"arrayed\": \"false\", \"vendorid\": "
                    "\"0\", \"value\": [\"q\\\"{,}\"]}]}");
    COptionPtr back = context.store("b", "option ");
    back->json(json);
    EXPECT_EQ(back->string(), s->string());
    // Empty text is no error and clears nothing: the two options read before are still there.
    back->json("");
    EXPECT_EQ(back->valueCount(), 2u);
    expectFailure<qel::CParseException>([&] { back->json("{\"protocol\": 4}"); },
                                        "Cannot deserialize option store from json format.",
                                        "No 'data' field is defined.");
    // Vendor ids belong below the top level, so a non-zero one on an option of the store itself is
    // refused before a value is looked for.
    expectFailure([&] { back->json("{\"data\": [{\"tagpath\": \"3\", \"vendorid\": \"311\"}]}"); },
                  "Cannot deserialize option 3 from json format.",
                  "A top level vendor id must be '0'.");
    // An empty store still writes its protocol and an empty list, not an empty string.
    EXPECT_EQ(context.store()->json(), "{\"protocol\": 4, \"data\": []}");
}

// The clone is deep: its options are other objects and belong to the context passed in, while
// name, prefix and text stay the same.
TEST_F(Store, ACloneHasTheNameAndCopiesOfTheOptionsInTheTargetContext) {
    COptionPtr s = store("option routers = 10.0.0.1\noption host-name = a\n", "original");
    TestContext other(4);
    // The target context gets the same two definitions, so that the copy's line form can match the
    // original's.
    other.define("3", "ipaddress", "routers", "max_instances=0");
    other.define("12", "string", "host-name");
    COptionPtr copy = s->clone(&other, nullptr);
    EXPECT_EQ(copy->name(), "original");
    EXPECT_EQ(static_cast<COptionStore*>(copy.get())->textPrefix(), "option ");
    EXPECT_EQ(copy->string(), s->string());
    EXPECT_EQ(copy->storage<COptionPtr>()[0]->context(), &other);
    EXPECT_NE(copy->storage<COptionPtr>()[0].get(), s->storage<COptionPtr>()[0].get());
}

// Three routers give way to the source's single one, which goes to the end. The single host-name
// keeps its place and its object and only takes the new value.
TEST_F(Store, DestructiveMergeLetsTheSourceWin) {
    COptionPtr destination = store("option routers = 1.1.1.1\noption host-name = old\n"
                                   "option routers = 1.1.1.2\noption routers = 1.1.1.3\n");
    // Held from before the merge, to show below that the option was updated and not exchanged for
    // another.
    COptionPtr hostName = destination->find(CTagPath(12u));
    COptionTransforms::destructive_merge(store("option routers = 9.9.9.9\noption host-name = new\n"),
                                         destination);
    EXPECT_EQ(destination->string(), "option host-name = \"new\"\noption routers = 9.9.9.9\n");
    EXPECT_EQ(destination->find(CTagPath(12u)).get(), hostName.get());
}

TEST_F(Store, NondestructiveMergeAddsWithinTheInstanceCount) {
    COptionPtr destination = store("option dns = 1.1.1.1\noption host-name = old\n");
    COptionTransforms::nondestructive_merge(store("option dns = 2.2.2.2\noption host-name = new\n"),
                                            destination);
    EXPECT_EQ(destination->string(),
              "option dns = 1.1.1.1\noption dns = 2.2.2.2\noption host-name = \"new\"\n");
    // The destination already holds two dns options, so a third is refused and not silently
    // dropped.
    expectFailure([&] { COptionTransforms::nondestructive_merge(store("option dns = 3.3.3.3"), destination); },
                  "Cannot merge option stores 's' and 's'.",
                  "Option 3.3.3.3 exceeds its allowed instance count of 2.");
    // A limit of 0 is no limit: the third routers option is added, not refused.
    COptionPtr many = store("option routers = 1.1.1.1\noption routers = 1.1.1.2\n");
    COptionTransforms::nondestructive_merge(store("option routers = 1.1.1.3\n"), many);
    EXPECT_EQ(many->instanceCount(CTagPath(3u)), 3u);
}

// Options pair one to one by tag, whatever their values, as std::set_union and its relatives pair
// equal elements. Where a pair yields a result, the first store's option is taken.
TEST_F(Store, SetOperationsPairOptionsByTag) {
    // Lists tag and value in storage order, so the expectations check the order of results as
    // well.
    const auto tags = [](const COptionPtr& s) {
        std::string text;
        for (const COptionPtr& o : s->storage<COptionPtr>())
            text += std::to_string(o->attributes().tag()) + "=" + o->string() + " ";
        return text;
    };
    COptionPtr a = store("option routers = 1.1.1.1\noption lease-time = 5\noption routers = 1.1.1.2\n");
    COptionPtr b = store("option routers = 2.2.2.2\n");
    COptionPtr r = store("option host-name = r\n");
    COptionTransforms::set_difference(a, b, r);
    EXPECT_EQ(tags(r), "3=1.1.1.2 51=5 12=\"r\" ");
    COptionPtr i = context.store();
    COptionTransforms::set_intersect(a, b, i);
    // One pair of routers exists, so one option results, with the value from a.
    EXPECT_EQ(tags(i), "3=1.1.1.1 ");
    COptionPtr u = context.store();
    COptionTransforms::set_union(store("option dns = 1.1.1.1\n"),
                                 store("option dns = 2.2.2.2\noption dns = 3.3.3.3\n"), u);
    EXPECT_EQ(tags(u), "6=1.1.1.1 6=3.3.3.3 ");
    TestContext v6(6);
    expectFailure([&] { COptionTransforms::set_union(a, v6.store("six"), u); },
                  "Cannot calculate the union of option stores 's' and 'six'.",
                  "The protocol families differ.");
}

// Whether bracketed text is accepted as an expression depends on where it comes from, not on the
// option. The same line passes when marked as configuration and is refused through plain string()
// or json().
TEST_F(Store, ExpressionsComeFromConfigurationOnly) {
    COptionPtr configured = context.store("c", "option ");
    // The second argument marks the text as configuration input.
    static_cast<COptionStore*>(configured.get())->string("option computed = [1+2]\n", true);
    COptionPtr computed = configured->find(CTagPath(40u));
    // Reading the line form or JSON gives back the expression's text; it is not evaluated for
    // that.
    EXPECT_EQ(computed->string(), "[1+2]");
    EXPECT_EQ(computed->json(), "\"[1+2]\"");
    // "option computed = " is 18 characters, and one more goes for the line end. For "[1+2]" the
    // line has 24 characters, and 24 - 19 = 5 cuts out just the expression.
    for (const char* text : {"option computed = [1+2]\n", "option computed = [$READ('/etc/passwd')]\n"})
        expectFailure([&] { store(text); },
                      std::string("Cannot set expression '") +
                          std::string(text).substr(18, std::string(text).size() - 19) +
                          "' for option 40.",
                      "Expressions are accepted from configuration input only.");
    // A store's own JSON output gets no special standing: read back without the configuration
    // mark, its expression is refused.
    expectFailure([&] { context.store()->json(configured->json()); },
                  "Cannot set expression '[1+2]' for option 40.",
                  "Expressions are accepted from configuration input only.");
    // A literal text is no expression and may come from anywhere.
    EXPECT_EQ(store("option computed = plain\n")->string(), "option computed = plain\n");
    // An expression type has no wire form of its own: the result cannot be coerced to it.
    expectFailure([&] { writeOption(computed); }, "Cannot evaluate expression '[1+2]' for option 40.",
                  "Cannot coerce value '3' to type 'expression'.");
    expectFailure([&] { readValue(context.create(40), bytes("01")); }, "Illegal operation.",
                  "Cannot define an expression option from raw binary format.");
    // An option without a value writes nothing, so the coercion failure above needs an expression
    // to evaluate.
    EXPECT_EQ(hex(writeOption(context.create(40))), "");
}

// Each fixed_offsets entry gives sub-tag, offset and length, with length 0 meaning the rest of the
// value. So "4,3,0" takes the name from the fourth byte to the end.
TEST_F(Store, FixedOffsetFieldsAreReadAtTheirOffsets) {
    context.define("tagpath=81\ntype=fixed_offset\nname=fqdn\n"
                   "fixed_offsets=\"1,0,1\",\"2,1,1\",\"3,2,1\",\"4,3,0\"\n");
    context.define("81/1", "8bit", "flags");
    context.define("81/2", "8bit", "rcode1");
    context.define("81/3", "8bit", "rcode2");
    context.define("81/4", "dnsname", "name");
    COptionPtr fqdn = context.create(81);
    // The flags byte 05 has bit 0x04 set, so the name is in DNS wire form: length-prefixed labels,
    // 4 and 7 long, ended by a zero byte.
    readValue(fqdn, bytes("05 00 00 04 68 6F 73 74 07 65 78 61 6D 70 6C 65 00"));
    EXPECT_EQ(fqdn->string(),
              "{ flags = 5 }, { rcode1 = 0 }, { rcode2 = 0 }, { name = \"host.example.\" }");
    EXPECT_EQ(hex(writeValue(fqdn)), "05 00 00 04 68 6F 73 74 07 65 78 61 6D 70 6C 65 00");
    // Without bit 0x04 the name travels as plain text.
    COptionPtr ascii = context.create(81);
    readValue(ascii, bytes("01 00 00 68 6F 73 74"));
    EXPECT_EQ(ascii->string(), "{ flags = 1 }, { rcode1 = 0 }, { rcode2 = 0 }, { name = \"host\" }");
    EXPECT_EQ(hex(writeValue(ascii)), "01 00 00 68 6F 73 74");
    COptionPtr text = context.create(81);
    // The line form has to carry enough to rebuild the same bytes, including the name's encoding,
    // which follows from the flags field.
    text->string(fqdn->string());
    EXPECT_EQ(hex(writeValue(text)), hex(writeValue(fqdn)));
    // Two bytes cover the first two fields only; the third, at offset 2, has nothing to read, and
    // the option is refused as a whole.
    expectFailure<CPktIOException>([&] { readValue(context.create(81), bytes("05 00")); },
                                   "Cannot decode option 81.",
                                   "Buffer is too short to represent this option.");
}

// When arrayed, the record repeats until the value is used up. One record is 2 + 4 = 6 bytes, so
// 12 bytes give two, and their fields lie in one flat list of children.
TEST_F(Store, ArrayedFixedOffsetRecordsRepeat) {
    context.define("tagpath=90\ntype=fixed_offset\nname=pairs\narrayed=true\n"
                   "fixed_offsets=\"1,0,2\",\"2,2,4\"\n");
    context.define("90/1", "16bit", "port");
    context.define("90/2", "32bit", "count");
    COptionPtr pairs = context.create(90);
    readValue(pairs, bytes("00 01 00 00 00 02 00 03 00 00 00 04"));
    EXPECT_EQ(pairs->string(), "{ port = 1 }, { count = 2 }, { port = 3 }, { count = 4 }");
    EXPECT_EQ(hex(writeValue(pairs)), "00 01 00 00 00 02 00 03 00 00 00 04");
    context.define("90/3", "8bit", "stray");
    // Sub-tag 3 has a definition, so the option can be made and filled, but no entry in
    // fixed_offsets. The write cannot place it and refuses.
    pairs->append(context.create(3, pairs.get()), CTagPath());
    pairs->storage<COptionPtr>().back()->string(std::string("1"));
    expectFailure<CPktIOException>([&] { writeValue(pairs); }, "Cannot output option 90/3.",
                                   "No fixed offset for this option is defined.");
}

// Containers are filled from bytes, from text, and from bytes followed by text. For every way the
// line form, the wire form and the children's parent must agree.
TEST_F(Store, ContainersHoldWhatEveryWayOfFillingThemGives) {
    // An IA-like record whose last field is a sub-option area, often empty.
    context.define("tagpath=91\ntype=fixed_offset\nname=ia\n"
                   "fixed_offsets=\"1,0,4\",\"2,4,0\"\n");
    context.define("91/1", "32bit", "iaid");
    context.define("91/2", "subencoded", "ia-options");
    // Two levels down: sub-option 5 inside the area that is itself field 2 of the record.
    context.define("91/2/5", "16bit", "status");
    context.define("tagpath=92\ntype=fixed_offset\nname=pairs\narrayed=true\n"
                   "fixed_offsets=\"1,0,1\",\"2,1,1\"\n");
    context.define("92/1", "8bit", "a");
    context.define("92/2", "8bit", "b");
    context.define("43", "subencoded", "vendor");
    // More children than a container's records are kept in place for.
    std::string many, manyText;
    // Each child is written as code, length 1 and value equal to its tag: tag 40 gives "28 01 28"
    // and "{ v40 = 40 }".
    for (int tag = 1; tag <= 40; ++tag) {
        context.define("43/" + std::to_string(tag), "8bit", "v" + std::to_string(tag));
        char record[16];
        std::snprintf(record, sizeof record, "%s%02X 01 %02X", many.empty() ? "" : " ", tag, tag);
        many += record;
        manyText += (manyText.empty() ? "" : ", ") + std::string("{ v") + std::to_string(tag) +
                    " = " + std::to_string(tag) + " }";
    }
    std::string pairsWire, pairsText;
    // Two-byte records without codes or lengths, the second field one above the first: the last is
    // "0B 0C".
    for (int i = 0; i < 12; ++i) {
        char record[16];
        std::snprintf(record, sizeof record, "%s%02X %02X", pairsWire.empty() ? "" : " ", i, i + 1);
        pairsWire += record;
        pairsText += (pairsText.empty() ? "" : ", ") + std::string("{ a = ") + std::to_string(i) +
                     " }, { b = " + std::to_string(i + 1) + " }";
    }
    struct Case {
        const char* name;
        uint32_t tag;
        std::vector<std::string> reads; // value bytes read one after another into one option
        const char* text;               // then its line form is read into it, when not null
        std::string expected;
        std::string wire;
    } const cases[] = {
        {"an empty sub-option area", 91, {"00 00 00 07"}, nullptr,
         "{ iaid = 7 }, { ia-options =  }", "00 00 00 07"},
        {"a sub-option in the area", 91, {"00 00 00 07 05 02 00 03"}, nullptr,
         "{ iaid = 7 }, { ia-options = { status = 3 } }", "00 00 00 07 05 02 00 03"},
        {"records read twice", 92, {"00 01", "02 03"}, nullptr,
         "{ a = 0 }, { b = 1 }, { a = 2 }, { b = 3 }", "00 01 02 03"},
        {"records past a few", 92, {pairsWire}, nullptr, pairsText, pairsWire},
        {"children past a few", 43, {many}, nullptr, manyText, many},
        {"a read after children came from text", 43, {"01 01 01"}, "{ v2 = 2 }",
         "{ v1 = 1 }, { v2 = 2 }", "01 01 01 02 01 02"},
        {"text only", 43, {}, "{ v3 = 3 }, { v4 = 4 }", "{ v3 = 3 }, { v4 = 4 }",
         "03 01 03 04 01 04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several at once, so that each is a new container next to others made and freed.
        for (int round = 0; round < 3; ++round) {
            COptionPtr option = context.create(c.tag);
            // A new container starts empty, whatever the containers freed in earlier rounds held.
            EXPECT_EQ(option->valueCount(), 0u);
            // Further reads add to the children and do not replace them: "00 01" and then "02 03"
            // leave two whole records.
            for (const std::string& read : c.reads)
                readValue(option, bytes(read));
            // Text adds to what was read as well, so v1 from the bytes stays in front of v2 from
            // the line.
            if (c.text != nullptr)
                option->string(std::string(c.text));
            // An empty sub-option area still shows in the line form, as "{ ia-options =  }",
            // though it adds no byte to the wire form.
            EXPECT_EQ(option->string(), c.expected);
            EXPECT_EQ(hex(writeValue(option)), c.wire);
            // A child must point back to its container whether it came from bytes or from text.
            for (const COptionPtr& member : option->storage<COptionPtr>())
                EXPECT_EQ(member->parent(), option.get());
        }
    }
}

} // namespace
