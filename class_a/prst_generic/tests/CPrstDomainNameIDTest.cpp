// class_a/prst_generic/tests/CPrstDomainNameIDTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDomainNameID.h"

#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/prst_generic/CPrstSchemas.h"
#include "class_a/prst_generic/tests/support/GenericFirebirdTest.h"
#include "class_a/prst_generic/tests/GenericSessionSetUp.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qel;
using namespace qel::test;

namespace {

using Record = std::unique_ptr<CPrstDomainNameID>;

// Unlike a full set-up by the initializer, this fixture writes its own small statement catalogue
// and opens a session that knows just the name records. The context is declared before the set-up
// and the probe, so it is destroyed after them.
class CPrstDomainNameIDTest : public GenericFirebirdTest {
protected:
    void SetUp() override {
        // The id is declared as an unsigned argument while the column is signed, so the statement
        // folds it back. For -1 passed as 4294967295, adding 2147483648 gives 6442450943, the mask
        // leaves 2147483647, and subtracting 2147483648 gives -1. Small ids such as 1 come out
        // unchanged.
        _dir.write(
            "sql_statements.spec",
            "spec_name=s\n\nname=domainnameid.id\ngroup=names\narg_names=DOMAIN_ID\n"
            "arg_types=[__DB_TYPE_UINT32__]\nstatement=SELECT * FROM <<TABLE>> WHERE DOMAIN_ID = "
            "CAST(BIN_AND(CAST(? AS BIGINT) + 2147483648, 4294967295) - 2147483648 AS INTEGER) "
            "ORDER BY PK\ncursor_num=1211\n\n"
            "name=domainnameid.name\ngroup=names\narg_names=NAME\narg_types=[__DB_TYPE_STRING__]\n"
            "statement=SELECT * FROM <<TABLE>> WHERE NAME = ? ORDER BY PK\ncursor_num=1212\n\n");
        // The group name "names" ties both statements above to the table they run on, so it must
        // be the same in the two files. Both must be written before the base class sets up.
        _dir.write("sql_table_groups.spec",
                   "spec_name=g\n\ngroup=names\ntables=qel_domain_name_id\n\n");
        GenericFirebirdTest::SetUp();
    }
    void closeSetUps() override {
        _probe.reset();
        _setUp.reset();
    }
    // The domain's tables, with only the name records' class registered.
    void setUpPersistence() {
        std::vector<CPrstProxyArgs> arguments;
        CPrstSchemas::appendProxyArgs("CPrstDomain", "", _master.databasePath(),
                                      _master.storagePath(), nullptr, arguments);
        _setUp = std::make_unique<GenericSessionSetUp>(&_master, &_context, arguments,
                                                       std::deque<std::string>{"CPrstDomainNameID"});
        // The probe is never stored; it is the object on which the tests call the select methods.
        _probe = std::make_unique<CPrstDomainNameID>(&_context, 0, "not defined", true);
    }
    // The record is freed on return, so the test holds no object for the row, and the selects have
    // to find it again.
    void store(int32_t domain, const std::string& name) {
        Record r(CPrstUserClassFactory<CPrstDomainNameID>(_setUp->root.get())
                     .createNew(CPrstDomainNameID::prstClassName(),
                                CPrstDomainNameID::domainNameIDTable(), 0,
                                new CPrstDomainNameID(&_context, domain, name, true)));
        r->commit(kPrstArgument, kPrstDBMode);
    }
    // The selected records are plain pointers owned by the caller. Each is deleted once its text
    // is taken, so the list must not be used afterwards.
    template <class LIST> static std::vector<std::string> texts(LIST list) {
        std::vector<std::string> out;
        for (CPrstDomainNameID* r : *list) {
            out.push_back(r->string());
            delete r;
        }
        return out;
    }

    CPrstContext _context{nullptr};
    std::unique_ptr<GenericSessionSetUp> _setUp;
    Record _probe;
};

struct TextCase {
    const char* text;
    const char* name; // nullptr: refused
    int32_t id;
};
// The text splits at a single colon outside quotes, and the quotes stay part of the name. An empty
// name is accepted, an empty id is not. Blanks around the number are refused, as are 2147483648
// and -2147483649, each one step outside the 32-bit range.
const TextCase kTexts[] = {
    {"Observers:1", "Observers", 1},
    {":7", "", 7},
    {"\"a:b\":3", "\"a:b\"", 3},
    {"neg:-5", "neg", -5},
    {"max:2147483647", "max", 2147483647},
    {"", nullptr, 0},
    {"Observers", nullptr, 0},
    {"Observers:", nullptr, 0},
    {"a:1:2", nullptr, 0},
    {"a:2147483648", nullptr, 0},
    {"a:1 ", nullptr, 0},
    {"a: 1", nullptr, 0},
    {"a:x", nullptr, 0},
    {"a:-2147483649", nullptr, 0},
};

TEST_F(CPrstDomainNameIDTest, ReadsNameColonIdAndRefusesEveryOtherTextUnchanged) {
    setUpPersistence();
    for (const TextCase& c : kTexts) {
        // Each case gets a new record reading "before:42", so a refused text that had set the name
        // or the id before failing would show.
        CPrstDomainNameID record(&_context, 42, "before", false);
        if (c.name != nullptr) {
            record.string(c.text);
            EXPECT_EQ(record.name(), c.name) << c.text;
            EXPECT_EQ(record.domainID().id(), c.id) << c.text;
            EXPECT_EQ(record.string(), std::string(c.name) + ":" + std::to_string(c.id));
            continue;
        }
        const CException e = expectFailure(
            [&] { record.string(c.text); }, "Cannot deserialize domain name-id from text.",
            "Invalid format '" + std::string(c.text) + "'.");
        EXPECT_EQ(e.method(), "CPrstDomainNameID::string") << c.text;
        EXPECT_EQ(record.string(), "before:42") << c.text;
    }
}

TEST_F(CPrstDomainNameIDTest, FindsTheNamesOfADomainIdAndTheIdsOfAName) {
    setUpPersistence();
    store(1, "Observers");
    // A negative id puts the sign folding of the id statement to use, where a comparison with the
    // unsigned value would find nothing.
    store(-1, "None");
    // The name reaches the statement as a bound argument, so its quote and the rest are compared
    // as plain characters.
    store(5, "Lab' OR 1=1 --");
    EXPECT_EQ(texts(_probe->selectByDomainID(CDomainID(1), kPrstDBMode, 50)),
              std::vector<std::string>{"Observers:1"});
    EXPECT_EQ(texts(_probe->selectByDomainID(CDomainID(-1), kPrstDBMode, 50)),
              std::vector<std::string>{"None:-1"});
    // No match is an empty list, not an error.
    EXPECT_TRUE(texts(_probe->selectByDomainID(CDomainID(2), kPrstDBMode, 50)).empty());
    EXPECT_EQ(texts(_probe->selectByName("Lab' OR 1=1 --", kPrstDBMode, 50)),
              std::vector<std::string>{"Lab' OR 1=1 --:5"});
    // The whole name has to match; the beginning of a stored name finds nothing.
    EXPECT_TRUE(texts(_probe->selectByName("Lab", kPrstDBMode, 50)).empty());
    EXPECT_EQ(tableRows("SELECT DOMAIN_ID, NAME FROM qel_domain_name_id ORDER BY DOMAIN_ID"),
              (std::vector<std::string>{"-1|None", "1|Observers", "5|Lab' OR 1=1 --"}));
}

} // namespace
