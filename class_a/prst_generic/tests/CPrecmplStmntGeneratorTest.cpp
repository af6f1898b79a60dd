// class_a/prst_generic/tests/CPrecmplStmntGeneratorTest.cpp
#include "class_a/prst_generic/CPrecmplStmntGenerator.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/prst_generic/CPrecmplPerformanceStmntGen.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qel;
using namespace qel::test;

namespace {

// The type markers are plain text to the generator, which repeats them once for each placeholder.
const std::string kUInt = "[__DB_TYPE_UINT32__]";
const std::string kString = "[__DB_TYPE_STRING__]";

// Alias and column form the SQL side, the name forms the argument names, and the type is repeated
// as it stands. For two keys, part("I", "DOMAIN_ID", "DOMAIN_ID", kUInt) gives I.DOMAIN_ID IN (
// ?,? ) with the names DOMAIN_ID_1 and DOMAIN_ID_2.
std::unique_ptr<CPrecmplStmntAdapterPart> part(const char* alias, const char* column,
                                               const char* name, const std::string& type) {
    return std::make_unique<CPrecmplStmntAdapterPart>(alias, column, name, type);
}

// The adapter's name is the text between << and >> in the templates. Its two parts make a single
// tag expand to two IN lists joined by AND, so n keys need 2n arguments.
CPrecmplStmntAdapter domainAdapter() {
    CPrecmplStmntAdapter adapter("DOMAIN_ID", part("I", "DOMAIN_ID", "DOMAIN_ID", kUInt));
    adapter.addPart(part("I", "SRC_TABLE", "SRC_TABLE", kString));
    return adapter;
}

// Holds the key count and the three expected texts. The Row in the test adds the adapter and the
// templates that they are made from.
struct ExpandCase {
    const char* name;
    int32_t count;
    const char* statement;
    const char* names;
    const char* types;
};

TEST(CPrecmplStmntGenerator, ExpandsTheFirstPlaceholderOfEachText) {
    CPrecmplStmntAdapter access("ACCESS_ID", part("A", "ACCESS_ID", "ACCESS_ID", kUInt));
    const CPrecmplStmntAdapter domain = domainAdapter();
    // The name " X  " loses its trailing blanks before the number is added, which gives " X_1" and
    // not " X  _1". The empty alias leaves the dot in front of the column.
    CPrecmplStmntAdapter blanks("X", part("", "C", " X  ", "t  "));
    // A null first part makes an adapter without parts. Its tag is still replaced, whatever the
    // count: "a<<E>>b" becomes "a  b", with only the two blanks that surround an expansion.
    CPrecmplStmntAdapter none("E", nullptr);
    struct Row {
        ExpandCase c;
        const CPrecmplStmntAdapter* adapter;
        const char* statement;
        const char* names;
        const char* types;
    };
    // An expansion brings its own blank on either side, hence the double blank in "W
    // A.ACCESS_ID". With several parts, the names and types run through all keys of one part
    // before the next part begins, in the same order as the question marks, since arguments are
    // matched by position.
    const Row rows[] = {
        {{"one access id", 1, "W  A.ACCESS_ID IN ( ? ) ;", "ACCESS_ID_1", "[__DB_TYPE_UINT32__]"},
         &access, "W <<ACCESS_ID>>;", "<<ACCESS_ID>>", "<<ACCESS_ID>>"},
        {{"two domains, two parts", 2,
          "W  I.DOMAIN_ID IN ( ?,? ) AND I.SRC_TABLE IN ( ?,? ) ",
          "DOMAIN_ID_1,DOMAIN_ID_2,SRC_TABLE_1,SRC_TABLE_2,N",
          "[__DB_TYPE_UINT32__],[__DB_TYPE_UINT32__],[__DB_TYPE_STRING__],[__DB_TYPE_STRING__],s"},
         &domain, "W <<DOMAIN_ID>>", "<<DOMAIN_ID>>,N", "<<DOMAIN_ID>>,s"},
        {{"the second tag stays", 3, "a  A.ACCESS_ID IN ( ?,?,? )  b <<ACCESS_ID>>",
          "ACCESS_ID_1,ACCESS_ID_2,ACCESS_ID_3,<<ACCESS_ID>>",
          "[__DB_TYPE_UINT32__],[__DB_TYPE_UINT32__],[__DB_TYPE_UINT32__]"},
         &access, "a <<ACCESS_ID>> b <<ACCESS_ID>>", "<<ACCESS_ID>>,<<ACCESS_ID>>",
         "<<ACCESS_ID>>"},
        {{"trailing blanks trimmed, leading kept, empty alias", 2, ". .C IN ( ?,? ) .",
          " X_1, X_2", "t,t"},
         &blanks, ".<<X>>.", "<<X>>", "<<X>>"},
        {{"no parts", 4, "a  b", "", ""}, &none, "a<<E>>b", "<<E>>", "<<E>>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.c.name);
        const CPrecmplStmntGenerator generator(*row.adapter, "tag", row.statement, row.names,
                                               row.types);
        CDBTagSpec spec;
        // The number only has to differ from what generate() might leave behind, to show that it
        // does not reset fields it does not fill.
        spec.setCursorNumber(7);
        generator.generate(row.c.count, spec);
        EXPECT_EQ(spec.statement(), row.c.statement);
        EXPECT_EQ(spec.argNames(), row.c.names);
        EXPECT_EQ(spec.argTypes(), row.c.types);
        EXPECT_EQ(spec.cursorNumber(), 7) << "other fields are the caller's";
        EXPECT_EQ(generator.tag(), "tag");
    }
}

// The three texts are made and stored one after another: statement, names, types. Each row breaks
// one step further along, so the spec keeps the new texts of the steps before the failure and the
// old ones from there on. A caller must not use the spec after an exception.
TEST(CPrecmplStmntGenerator, AMissingTagFailsAndKeepsWhatWasStoredBefore) {
    const CPrecmplStmntAdapter adapter = domainAdapter();
    struct Row {
        const char* statement;
        const char* names;
        const char* types;
        const char* method;
        const char* message;
        const char* reason;
        const char* storedStatement;
        const char* storedNames;
    };
    // The second row also shows that tags are matched by exact case: <<domain_id>> does not count
    // as <<DOMAIN_ID>>.
    const Row rows[] = {
        {"no tag", "<<DOMAIN_ID>>", "<<DOMAIN_ID>>", "CPrecmplStmntGenerator::_createPlaceholders",
         "Unable to find placeholder '<<DOMAIN_ID>>' in sql statement template 'no tag'.",
         "Placeholder/SQL statement mismatch.", "old", "old"},
        {"<<DOMAIN_ID>>", "<<domain_id>>", "<<DOMAIN_ID>>", "CPrecmplStmntGenerator::_createArgNames",
         "Unable to find template '<<DOMAIN_ID>>' in column name list '<<domain_id>>'.",
         "No template for requested name.",
         " I.DOMAIN_ID IN ( ? ) AND I.SRC_TABLE IN ( ? ) ", "old"},
        {"<<DOMAIN_ID>>", "<<DOMAIN_ID>>", "x", "CPrecmplStmntGenerator::_createArgTypes",
         "Unable to find template '<<DOMAIN_ID>>' in type list 'x'.",
         "No template for requested type.", " I.DOMAIN_ID IN ( ? ) AND I.SRC_TABLE IN ( ? ) ",
         "DOMAIN_ID_1,SRC_TABLE_1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.method);
        // The derived generator is used here, yet the expected method names are those of
        // CPrecmplStmntGenerator, where the failures are raised.
        const CPrecmplPerformanceStmntGen generator(adapter, "t", row.statement, row.names,
                                                    row.types);
        CDBTagSpec spec;
        // The seed value tells an untouched field from one that generate() has written.
        spec.setStatement("old");
        spec.setArgNames("old");
        const auto e = expectFailure<CPrstException<14>>([&] { generator.generate(1, spec); },
                                                         row.message, row.reason);
        EXPECT_EQ(e.method(), row.method);
        EXPECT_EQ(spec.statement(), row.storedStatement);
        EXPECT_EQ(spec.argNames(), row.storedNames);
    }
}

// The information is keyed by alias and column, so rebuilding an adapter from it sorts the parts
// and merges those with the same key. An adapter and its rebuilt form can therefore give different
// statements.
TEST(CPrecmplStmntAdapter, InformationRebuildsThePartsInAliasAndColumnOrder) {
    CPrecmplStmntAdapter adapter("DOMAIN_ID", part("I", "SRC_TABLE", "SRC_TABLE", kString));
    adapter.addPart(part("I", "DOMAIN_ID", "DOMAIN_ID", kUInt));
    adapter.addPart(part("I", "SRC_TABLE", "LATER", kString));
    const auto info = adapter.adapterInfo();
    // Three parts were added, but two share the key I.SRC_TABLE. That leaves two part entries, and
    // the third entry is placeholder_templ.
    ASSERT_EQ(info->size(), 3u);
    EXPECT_EQ(info->at("placeholder_templ").string(), "placeholder_templ=DOMAIN_ID\n");
    EXPECT_EQ(info->at("I.SRC_TABLE").get("name_templ"), "LATER") << "the later part wins";

    const CPrecmplStmntAdapter rebuilt(*info);
    EXPECT_EQ(rebuilt.name(), "DOMAIN_ID");
    ASSERT_EQ(rebuilt.size(), 2u);
    // DOMAIN_ID was added second but sorts before SRC_TABLE.
    EXPECT_EQ((*rebuilt.begin())->columnName(), "DOMAIN_ID");
    const CPrecmplStmntGenerator generator(rebuilt, "t", "<<DOMAIN_ID>>", "<<DOMAIN_ID>>",
                                           "<<DOMAIN_ID>>");
    EXPECT_EQ(generator._createPlaceholders(1), " I.DOMAIN_ID IN ( ? ) AND I.SRC_TABLE IN ( ? ) ");
    // The name LATER comes from the last part added for SRC_TABLE, while the column in the
    // statement stays SRC_TABLE.
    EXPECT_EQ(generator._createArgNames(1), "DOMAIN_ID_1,LATER_1");

    // The generator keeps its own copy.
    auto copy = std::make_unique<CPrecmplStmntAdapter>(adapter);
    // The name and type templates hold no tag, which does no harm here because only the
    // placeholders are made.
    const CPrecmplStmntGenerator held(*copy, "t", "<<DOMAIN_ID>>", "x", "y");
    copy.reset();
    // The copied adapter keeps all three parts in the order they were added, the repeated column
    // included, unlike the rebuilt one above.
    EXPECT_EQ(held._createPlaceholders(1),
              " I.SRC_TABLE IN ( ? ) AND I.DOMAIN_ID IN ( ? ) AND I.SRC_TABLE IN ( ? ) ");
}

TEST(CPrecmplStmntAdapterPart, TextFormKeepsFieldsForAbsentOrEmptyKeys) {
    CPrecmplStmntAdapterPart p("A", "C", "N", "T");
    EXPECT_EQ(p.string(), "column_name=C\nname_templ=N\ntable_alias=A\ntype_templ=T\n");
    // Reading text changes only what it gives a value for: the empty alias leaves "A", the absent
    // name and type keep "N" and "T", the column becomes "D", and the unknown key is skipped.
    p.string("table_alias=\ncolumn_name=D\nother=x\n");
    EXPECT_EQ(p.string(), "column_name=D\nname_templ=N\ntable_alias=A\ntype_templ=T\n");
    // A default-built part takes all four fields from the text, so the written form is enough to
    // restore it.
    CPrecmplStmntAdapterPart back;
    back.string(p.string());
    EXPECT_EQ(back.string(), p.string());
}

} // namespace
