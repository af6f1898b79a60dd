// class_a/prst_generic/tests/CPrstDomainIDTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDomainID.h"

#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/prst_generic/CPrstGenericInitializer.h"
#include "class_a/prst_generic/tests/support/GenericFirebirdTest.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qel;
using namespace qel::test;

namespace {

using Record = std::unique_ptr<CPrstDomainID>;

// The fixture supplies its own statement for finding records by domain id and lets each test
// decide when persistence is started. Records are made by fresh() and read back by selected(),
// which flattens them to text for comparison.
class CPrstDomainIDTest : public GenericFirebirdTest {
protected:
    void SetUp() override {
        // The column is a signed INTEGER but the argument arrives unsigned, so the statement folds
        // it back. For 4294967295: adding 2147483648 gives 6442450943, masking to 32 bits leaves
        // 2147483647, and subtracting 2147483648 gives -1. Small ids are unchanged: 5 becomes
        // 2147483653 and then 5 again. Both spec files are written before the base SetUp() runs.
        _dir.write("sql_statements.spec",
                   "spec_name=s\n\nname=domainid.id\ngroup=domainids\narg_names=DOMAIN_ID\n"
                   "arg_types=[__DB_TYPE_UINT32__]\n"
                   "statement=SELECT * FROM <<TABLE>> WHERE DOMAIN_ID = CAST(BIN_AND(CAST(? AS BIGINT) + "
                   "2147483648, 4294967295) - 2147483648 AS INTEGER) ORDER BY PK\n"
                   "cursor_num=1201\n\n");
        _dir.write("sql_table_groups.spec", "spec_name=g\n\ngroup=domainids\n"
                                            "tables=qel_domain_id\n\n");
        GenericFirebirdTest::SetUp();
    }
    // The probe goes first, since it was made for the set-up that the initializer holds.
    void closeSetUps() override {
        _probe.reset();
        _initializer.reset();
    }
    void setUpPersistence() {
        // The controller is put into the context before init(), which works on that context.
        _context.setController(new CPrstController(&_master));
        _initializer = std::make_unique<CPrstGenericInitializer>();
        _initializer->init(&_context, 2, 0, 30, false, {"CPrstSecuredObjectImpl", "CPrstDomainID"});
        // The probe is never stored; selected() uses it to run the query.
        _probe = std::make_unique<CPrstDomainID>(&_context, -1, std::string(), true);
    }
    Record fresh(int32_t domain, int32_t key, const std::string& table) {
        return Record(CPrstUserClassFactory<CPrstDomainID>(_initializer->session())
                          .createNew(CPrstDomainID::prstClassName(),
                                     CPrstDomainID::domainIDTable(), 0,
                                     new CPrstDomainID(&_context, domain, key, table, true)));
    }
    std::vector<std::string> selected(int32_t domain) {
        std::vector<std::string> found;
        // The list hands over plain pointers, so each record is turned into text and then deleted
        // here. Reading it after the delete would touch freed memory.
        const auto list = _probe->selectByDomainID(CDomainID(domain), kPrstDBMode, 50);
        for (CPrstDomainID* r : *list) {
            found.push_back(std::to_string(r->srcPk()) + "|" + r->srcTable() + "|" +
                            std::to_string(r->domainType()));
            delete r;
        }
        return found;
    }

    // Members are destroyed in reverse order, so the context, declared first, outlives the
    // initializer and the probe that use it.
    CPrstContext _context{nullptr};
    std::unique_ptr<CPrstGenericInitializer> _initializer;
    Record _probe;
};

// The id is written as an unsigned number, so -1 becomes 4294967295. The underscore is kept even
// when the table name is empty.
TEST(CPrstDomainIDCompose, WritesTheIdUnsignedBeforeTheTable) {
    const std::tuple<int32_t, const char*, const char*> cases[] = {
        {5, "T", "5_T"}, {0, "qel_domains", "0_qel_domains"},
        {-1, "T", "4294967295_T"}, {2147483647, "", "2147483647_"}};
    for (const auto& [id, table, text] : cases)
        EXPECT_EQ(CPrstDomainID::_composeSrcTable(id, table), text) << id;
}

// The set is replaced, not extended: the 9 it held is gone, and {3, 1, 3} leaves the two entries 1
// and 3, ordered by id.
TEST(CPrstDomainIDSet, FillsOneEntryPerIdWithTheType) {
    std::set<CDomainID> domains{CDomainID(9)};
    CPrstDomainID::fillDomainSet(domains, {3, 1, 3}, CDomainID::UserRole);
    ASSERT_EQ(domains.size(), 2u);
    for (const CDomainID& d : domains)
        EXPECT_EQ(d.type(), CDomainID::UserRole);
    EXPECT_EQ(domains.begin()->id(), 1);
}

TEST_F(CPrstDomainIDTest, KeepsItsSourceAndMatchesItForTheCurrentId) {
    setUpPersistence();
    CPrstDomainID made(&_context, 5, 12, "T", false);
    // The source is kept as one text made of id and table, "5_T", from which the plain table name
    // can be taken again.
    EXPECT_EQ(made.srcTable(), "5_T");
    EXPECT_EQ(made.sourceTableName(), "T");
    EXPECT_TRUE(made.matchesSource(12, "T"));
    EXPECT_FALSE(made.matchesSource(13, "T"));
    EXPECT_FALSE(made.matchesSource(12, "U"));
    // Changing the id does not rebuild the source text. It still says "5_T" while a match now
    // looks for "6_T", so setSourceTable() has to follow setDomainId().
    made.setDomainId(6);
    EXPECT_FALSE(made.matchesSource(12, "T")) << "composed for the old id";
    made.setSourceTable("T");
    EXPECT_TRUE(made.matchesSource(12, "T"));
    CPrstDomainID target(&_context, 1, 2, "X", false);
    target.setDomainType(1);
    // assign() takes over the id, the source key and the source text, but leaves the type of the
    // target.
    target.assign(made);
    EXPECT_EQ(target.domainId(), 6);
    EXPECT_EQ(target.srcPk(), 12);
    EXPECT_EQ(target.srcTable(), "6_T");
    EXPECT_EQ(target.domainType(), 1) << "the type stays";
    EXPECT_TRUE(target < CPrstDomainID(&_context, 7, "", false));
}

TEST_F(CPrstDomainIDTest, WritesAndReadsTheDomainTextOnly) {
    setUpPersistence();
    CPrstDomainID record(&_context, 5, 12, "T", false);
    // Types are numbers in the record and words in the text: 1 is written as "user_role", and
    // "device" is read as 0.
    record.setDomainType(1);
    EXPECT_EQ(record.string(), "id=5\ntype=user_role\n");
    record.string("id=8\ntype=device\n");
    EXPECT_EQ(record.domain().id(), 8);
    EXPECT_EQ(record.domainType(), 0);
    EXPECT_EQ(record.srcTable(), "5_T") << "the source is not part of the text";
    EXPECT_EQ(record.srcPk(), 12);
    // A refused text is not undone as a whole. The id comes first and is already 9 when the type
    // turns out to be unknown.
    expectFailure([&] { record.string("id=9\ntype=admin\n"); }, "Illegal domain type 'admin'.",
                  "Domain type not defined.");
    EXPECT_EQ(record.domainId(), 9) << "the id is read before the type";
    // Here it is the id that fails: it is no number, does not fit 32 bits, or is missing. The
    // record then keeps its 9.
    for (const char* bad : {"id=x\ntype=device\n", "id=99999999999\n", "type=device\n"})
        EXPECT_THROW(record.string(bad), CException) << bad;
    EXPECT_EQ(record.domainId(), 9);
    // The setter takes a type that has no word; the error appears only when the record is written
    // as text.
    record.setDomainType(3);
    EXPECT_THROW(record.string(), CException);
}

TEST_F(CPrstDomainIDTest, StoresRowsAndFindsThemByTheUnsignedDomainId) {
    setUpPersistence();
    // The rows cover two sources for one domain, one source key shared by two domains, and the id
    // -1, whose signed and unsigned forms differ.
    for (const auto& [domain, key, table] :
         {std::tuple<int32_t, int32_t, const char*>{5, 12, "qel_domains"},
          {5, 13, "qel_keyvalues"}, {-1, 14, "qel_domains"}, {6, 12, "qel_domains"}}) {
        Record r = fresh(domain, key, table);
        r->setDomainType(domain == 6 ? 1 : 0);
        r->commit(kPrstArgument, kPrstDBMode);
    }
    EXPECT_EQ(selected(5), (std::vector<std::string>{"12|5_qel_domains|0",
                                                      "13|5_qel_keyvalues|0"}));
    // The search for -1 works through the conversion in the statement: the column holds -1, while
    // the source text holds 4294967295.
    EXPECT_EQ(selected(-1), (std::vector<std::string>{"14|4294967295_qel_domains|0"}));
    EXPECT_EQ(selected(6), (std::vector<std::string>{"12|6_qel_domains|1"}));
    EXPECT_TRUE(selected(7).empty());
    // A new record of this one's plain table, made by the class's factory.
    Record base = fresh(1, 0, "qel_roles");
    // The new record takes the plain table of its base, giving "9_qel_roles" and not a name built
    // on the base's own "1_qel_roles". It can be committed by itself; the base never is.
    Record made(base->newDomainID(9));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->srcTable(), "9_qel_roles");
    EXPECT_EQ(made->srcPk(), 0);
    made->commit(kPrstArgument, kPrstDBMode);
    made.reset();
    base.reset();
    // The domain id is stored signed, so -1 sorts before 9, while the source text of the same row
    // carries the unsigned form.
    EXPECT_EQ(tableRows("SELECT DOMAIN_ID, SRC_PK, SRC_TABLE, DOMAIN_TYPE FROM qel_domain_id "
                        "WHERE DOMAIN_ID IN (9, -1) ORDER BY DOMAIN_ID"),
              (std::vector<std::string>{"-1|14|4294967295_qel_domains|0", "9|0|9_qel_roles|0"}));
}

} // namespace
