// class_a/prst_generic/tests/CPrstKeyValueTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstKeyValue.h"

#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/prst_generic/CPrstGenericInitializer.h"
#include "class_a/prst_generic/tests/support/DomainTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qel;
using namespace qel::test;

namespace {

// Runs CPrstKeyValue against a Firebird database, from its text form down to its rows in
// qel_keyvalues. Each test calls setUpPersistence first, since session() and _probe are empty
// until then. Records then start in fresh(), take their content from string(text), and get a row
// only when commit runs. Lookups go back through the named statements below, with _probe as the
// record the static selects work from. The tests cover round trips, refusals, uniqueness of class,
// subclass and key, and column translation.
const char* const kStatements =
    "spec_name=s\n\n"
    "name=generic.oid\ngroup=all\narg_names=OID\narg_types=[__DB_TYPE_LONG__]\n"
    "statement=SELECT * FROM <<TABLE>> WHERE OID = ?\ncursor_num=1002\n\n"
    "name=keyvalue.class_subclass\ngroup=keyvalues\narg_names=KCLASS,SUBCLASS\n"
    "arg_types=[__DB_TYPE_STRING__],[__DB_TYPE_STRING__]\n"
    "statement=SELECT * FROM <<TABLE>> WHERE KCLASS = ? AND COALESCE(SUBCLASS, '') = "
    "COALESCE(CAST(? AS VARCHAR(255)), '') ORDER BY KKEY\ncursor_num=1101\n\n"
    "name=keyvalue.class_subclass_key\ngroup=keyvalues\narg_names=KCLASS,SUBCLASS,KKEY\n"
    "arg_types=[__DB_TYPE_STRING__],[__DB_TYPE_STRING__],[__DB_TYPE_STRING__]\n"
    "statement=SELECT * FROM <<TABLE>> WHERE KCLASS = ? AND COALESCE(SUBCLASS, '') = "
    "COALESCE(CAST(? AS VARCHAR(255)), '') AND KKEY = ? ORDER BY PK\ncursor_num=1102\n\n"
    "name=keyvalue.class_subclass_key_enabled\ngroup=keyvalues\n"
    "arg_names=KCLASS,SUBCLASS,KKEY\n"
    "arg_types=[__DB_TYPE_STRING__],[__DB_TYPE_STRING__],[__DB_TYPE_STRING__]\n"
    "statement=SELECT * FROM <<TABLE>> WHERE KCLASS = ? AND COALESCE(SUBCLASS, '') = "
    "COALESCE(CAST(? AS VARCHAR(255)), '') AND KKEY = ? AND ENABLED = 1 ORDER BY PK\n"
    "cursor_num=1103\n\n";

using Record = std::unique_ptr<CPrstKeyValue>;

class CPrstKeyValueTest : public GenericFirebirdTest {
protected:
    // Each statement's group has to match a group of the second spec file: `all` covers every
    // table through `*`, while `keyvalues` covers qel_keyvalues alone. Renaming a group means
    // changing both strings. The files are in place before the base SetUp runs.
    void SetUp() override {
        _dir.write("sql_statements.spec", kStatements);
        _dir.write("sql_table_groups.spec", "spec_name=g\n\ngroup=all\ntables=*\n\n"
                                            "group=keyvalues\ntables=qel_keyvalues\n\n");
        GenericFirebirdTest::SetUp();
        set("system.storage.path", _dir.path());
    }
    // Takes down what setUpPersistence built, in reverse order: _probe goes first, then the
    // initializer whose session the records use. A call before any set-up, or a second call,
    // changes nothing. _builtIns is left as it is, because the stored rows outlive the session.
    void closeSetUps() override {
        _probe.reset();
        if (_initializer == nullptr)
            return;
        _initializer.reset();
    }
    // The controller must be in the context before init receives that context, and _probe is made
    // once init is through. The class list passed to init has to include CPrstKeyValue, or the
    // factory used by fresh() would not be asked to register it.
    void setUpPersistence() {
        _context.setController(new CPrstController(&_master));
        _initializer = std::make_unique<CPrstGenericInitializer>();
        _initializer->init(&_context, 2, 0, 30, false,
                           {"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstKeyValue"});
        _probe = std::make_unique<CPrstKeyValue>(&_context, true);
        // Built-in records are stored on the first set-up of a fixture only. A further set-up
        // after closeSetUps works on the same database, where they exist already.
        if (!_builtIns)
            _initializer->storeBuiltIns();
        _builtIns = true;
    }
    CPrstDBSession* session() { return _initializer->session(); }
    // The factory gives back a raw pointer, which the Record takes over at once. The record has an
    // oid but no row yet, so a test may drop it without leaving anything in the table.
    Record fresh() {
        return Record(CPrstUserClassFactory<CPrstKeyValue>(session()).createNew(
            CPrstKeyValue::prstClassName(), CPrstKeyValue::keyValuesTable(), 0,
            new CPrstKeyValue(&_context)));
    }
    Record stored(const std::string& text) {
        Record made = fresh();
        made->string(text);
        made->commit(kPrstArgument, kPrstDBMode);
        return made;
    }
    // Matches enabled and disabled records alike. The list holds raw pointers that the caller must
    // free, so each is moved into a Record; the result can then be cleared or dropped without
    // leaking.
    std::vector<Record> find(const std::string& kclass, const std::string& subclass,
                             const std::string& key) {
        std::vector<Record> found;
        const auto list = CPrstKeyValue::selectByClassSubclassKey(*_probe, kclass, subclass, key,
                                                                  kPrstDBMode, 50);
        for (CPrstKeyValue* r : *list)
            found.emplace_back(r);
        return found;
    }

    // Declared before the initializer and the probe, which both receive its address. Members are
    // destroyed in reverse order, so the context outlives them even when closeSetUps was not
    // called.
    CPrstContext _context{nullptr};
    std::unique_ptr<CPrstGenericInitializer> _initializer;
    std::unique_ptr<CPrstKeyValue> _probe;
    bool _builtIns = false;
};

// Text forms set on a new record and what the record then writes (the oid and time lines
// are checked apart).
struct TextCase {
    const char* name;
    const char* text;
    const char* made; // without "mod_time" and "oid"
};
// The expected texts list their keys alphabetically, whatever order the input had. A missing
// `enabled` means true, `true` counts in either case, and another word such as `yes` means false.
// Without a domain list the record gets Administrators and Observers; with `domains=All devices`
// it gets Administrators and All devices, so Administrators is added to a given list.
const TextCase kTexts[] = {
    {"the three required keys", "class=c\nkey=k\nvalue=v\n",
     "class=c\ndomains=Administrators,Observers\nenabled=true\nkey=k\nsubclass=\nvalue=v\n"},
    {"every key",
     "class=dhcp\nsubclass=v4\nkey=lease\nvalue=3600\nenabled=false\ndomains=All devices\n",
     "class=dhcp\ndomains=Administrators,All devices\nenabled=false\nkey=lease\nsubclass=v4\n"
     "value=3600\n"},
    {"an empty class", "class=\nkey=k\nvalue=\n",
     "class=\ndomains=Administrators,Observers\nenabled=true\nkey=k\nsubclass=\nvalue=\n"},
    {"enabled in capitals", "class=c\nkey=k\nvalue=v\nenabled=TRUE\n",
     "class=c\ndomains=Administrators,Observers\nenabled=true\nkey=k\nsubclass=\nvalue=v\n"},
    {"enabled any other word", "class=c\nkey=k\nvalue=v\nenabled=yes\n",
     "class=c\ndomains=Administrators,Observers\nenabled=false\nkey=k\nsubclass=\nvalue=v\n"},
    {"quotes and SQL in values", "class=c'\nkey=k' OR 1=1 --\nvalue=; DROP TABLE qel_keyvalues\n",
     "class=c'\ndomains=Administrators,Observers\nenabled=true\nkey=k' OR 1=1 --\nsubclass=\n"
     "value=; DROP TABLE qel_keyvalues\n"},
};

TEST_F(CPrstKeyValueTest, WritesBackTheTextItWasSetFrom) {
    setUpPersistence();
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.name);
        Record r = fresh();
        r->string(c.text);
        EXPECT_EQ(withoutOidAndTime(r->string()), c.made);
        // Without a domain list the record joins the read-only role.
        const bool listed = std::string(c.text).find("domains=") != std::string::npos;
        // The id 1 is counted once for a text without `domains=`, such as the first case, and not
        // at all for "every key", which lists its domains.
        EXPECT_EQ(r->securedObject().securedMemberships().domainIds().count(1), listed ? 0u : 1u);
        // The text of the made record sets an equal record.
        Record again = fresh();
        // The written text carries an explicit `domains=` line even where the input had none, so
        // this pass also shows that a list naming Administrators does not add it twice.
        again->string(withoutOidAndTime(r->string()));
        EXPECT_EQ(withoutOidAndTime(again->string()), c.made);
    }
}

struct BadCase {
    // A std::string, since a const char* would end at the NUL byte some cases contain. Those cases
    // give their length by hand: 8 bytes for the class line, 6 for the key line and 10 for
    // `value=a\0b\n` make 24. Editing such a text means counting again.
    std::string text;
    const char* reason;
};
// Key names are case-sensitive, so `Class=c` counts as no class at all. When several required keys
// are missing the class is reported first, as the empty text shows.
const BadCase kBadTexts[] = {
    // What a record's text cannot carry is refused before anything is set.
    {"class=c\nkey=k\nvalue=a\rb\n", "The value of 'value' holds a line break."},
    {std::string("class=c\nkey=k\nvalue=a\0b\n", 24), "The value of 'value' holds a NUL byte."},
    {std::string("class=c\nkey=k\nvalue=v\nsubclass=\0\n", 33),
     "The value of 'subclass' holds a NUL byte."},
    {"key=k\nvalue=v\n", "Missing 'class' key."},
    {"Class=c\nkey=k\nvalue=v\n", "Missing 'class' key."},
    {"class=c\nvalue=v\n", "Missing key 'key'."},
    {"class=c\nKey=k\nvalue=v\n", "Missing key 'key'."},
    {"class=c\nkey=k\n", "Missing 'value' key."},
    {"", "Missing 'class' key."},
};

// Two kinds of refusal differ in what they leave behind: forbidden characters are found before the
// record changes, while a missing key is noticed only after the keys ahead of it were applied.
TEST_F(CPrstKeyValueTest, RefusesATextWithoutARequiredKeyAndKeepsTheKeysBeforeIt) {
    setUpPersistence();
    for (const BadCase& c : kBadTexts) {
        Record r = fresh();
        const CException e = expectFailure([&] { r->string(c.text); },
                                           "Failed to set a key_value record from text.",
                                           c.reason);
        EXPECT_EQ(e.module(), "prst_generic") << c.text;
        EXPECT_EQ(e.method(), "CPrstKeyValue::_set");
    }
    Record r = fresh();
    expectFailure([&] { r->string("class=c\nsubclass=s\nkey=k\n"); },
                  "Failed to set a key_value record from text.", "Missing 'value' key.");
    // Class, subclass and key were already taken over when the missing value stopped the call, so
    // a caller that catches the exception holds a partly changed record.
    EXPECT_EQ(r->getClass(), "c");
    EXPECT_EQ(r->getSubclass(), "s");
    EXPECT_EQ(r->getKey(), "k");
    // All three spellings of the domain key look the name up, so an unknown domain is refused
    // whether the list replaces, adds or removes.
    for (const char* key : {"domains", "domains+", "domains-"})
        expectFailure([&] { r->string(std::string(key) + "=Lab\nclass=c\nkey=k\nvalue=v\n"); },
                      "Cannot serialize secured object from text.", "Domain 'Lab' does not exist.");
    // The setter accepts a line break; only writing the record as text refuses it, because each
    // key takes one line there.
    r->setValue("two\nlines");
    expectFailure([&] { r->string(); }, "Cannot write a key_value record as text.",
                  "The value of 'value' holds a line break.");
}

TEST_F(CPrstKeyValueTest, ReadsTheModificationTimeAsUTCAndJunkAsZero) {
    setUpPersistence();
    Record r = fresh();
    r->string("class=c\nkey=k\nvalue=v\nmod_time=Thu Jan 01 00:01:40 1970\n");
    // 00:01:40 is 60 + 40 = 100 seconds after the epoch. Read as local time, the result would
    // shift by the zone's offset.
    EXPECT_EQ(r->modTime().value(), 100);
    EXPECT_NE(r->string().find("mod_time=Thu Jan 01 00:01:40 1970\n"), std::string::npos);
    // The same record still holds 100 here, so the zero shows that an unreadable time overwrites
    // the old one instead of being skipped or refused.
    r->string("class=c\nkey=k\nvalue=v\nmod_time=yesterday\n");
    EXPECT_EQ(r->modTime().value(), 0);
}

TEST_F(CPrstKeyValueTest, StoresAndFindsRecordsByTheirNaturalKey) {
    setUpPersistence();
    // The quotes and the SQL comment marks must reach the database as bound arguments. Only the
    // oid is kept; the record itself is freed at the end of this statement.
    const int32_t oid = stored("class=c'\nsubclass=\nkey=k' OR 1=1 --\nvalue=first\n")->oid();
    stored("class=c'\nsubclass=s\nkey=k' OR 1=1 --\nvalue=second\nenabled=false\n");
    stored("class=other\nkey=x\nvalue=third\n");

    // The statements wrap SUBCLASS and its argument in COALESCE, so an empty subclass matches a
    // row holding either NULL or an empty string, yet not the row with subclass `s`.
    auto found = find("c'", "", "k' OR 1=1 --");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->oid(), oid);
    EXPECT_EQ(found[0]->getValue(), "first");
    EXPECT_TRUE(found[0]->isEnabled());
    EXPECT_EQ(find("c'", "s", "k' OR 1=1 --").at(0)->getValue(), "second");
    EXPECT_TRUE(find("c", "", "k' OR 1=1 --").empty());
    // The second record was stored with `enabled=false`, so the select that adds ENABLED = 1
    // passes over it although find just returned it.
    EXPECT_TRUE(CPrstKeyValue::selectEnabledByClassSubclassKey(*_probe, "c'", "s",
                                                               "k' OR 1=1 --", kPrstDBMode, 50)
                    ->empty());
    auto bySubclass = CPrstKeyValue::selectByClassSubclass(*_probe, "other", "", kPrstDBMode, 50);
    ASSERT_EQ(bySubclass->size(), 1u);
    EXPECT_EQ(bySubclass->front()->getValue(), "third");
    // No Record wraps this one as find would do, so it is freed by hand.
    delete bySubclass->front();

    // A changed value is written back to the same row.
    found[0]->setValue("changed");
    found[0]->commit(kPrstArgument, kPrstDBMode);
    found.clear();
    // Rows come in PK order. `changed` in first place and a total of three rows show that the
    // commit updated the row instead of adding one.
    EXPECT_EQ(tableRows("SELECT KCLASS, COALESCE(SUBCLASS, ''), KKEY, CAST(KVALUE AS VARCHAR(255)), "
                        "ENABLED FROM "
                        "qel_keyvalues ORDER BY PK"),
              (std::vector<std::string>{"c'||k' OR 1=1 --|changed|1",
                                        "c'|s|k' OR 1=1 --|second|0", "other||x|third|1"}));
}

TEST_F(CPrstKeyValueTest, RefusesASecondRecordOfTheSameClassSubclassAndKey) {
    setUpPersistence();
    stored("class=c\nsubclass=s\nkey=k\nvalue=1\n");
    stored("class=c\nkey=k\nvalue=2\n");
    // The first text repeats the record with subclass `s`. The other two repeat the one without a
    // subclass, once by leaving the key out and once by giving it empty: both count as the same
    // subclass.
    for (const char* text : {"class=c\nsubclass=s\nkey=k\nvalue=3\n", "class=c\nkey=k\nvalue=4\n",
                             "class=c\nsubclass=\nkey=k\nvalue=5\n"}) {
        Record r = fresh();
        r->string(text);
        const CException e = expectFailure(
            [&] { r->commit(kPrstArgument, kPrstDBMode); },
            "Cannot commit record " + std::to_string(r->oid()) + " of class CPrstKeyValue.",
            "A key_value record of class 'c', subclass '" + r->getSubclass() +
                "' and key 'k' exists already.");
        // The refusal comes from the record's own commit, with a readable reason, and not from the
        // unique index checked further down.
        EXPECT_EQ(e.method(), "CPrstKeyValue::commit") << text;
    }
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_keyvalues"), std::vector<std::string>{"2"});
    // The schema refuses it too, whatever writes the row.
    const std::string out = isql("INSERT INTO qel_keyvalues (PK, KCLASS, SUBCLASS, KKEY) VALUES "
                                 "(999, 'c', 's', 'k');");
    EXPECT_NE(out.find("in unique index \"QEL_KEYVALUES_KEY\""), std::string::npos) << out;
}

TEST_F(CPrstKeyValueTest, TranslatesOnlyItsOwnAttributesAndIsFoundByItsNaturalKey) {
    setUpPersistence();
    const std::pair<const char*, const char*> columns[] = {
        {"class", "T.KCLASS"}, {"subclass", "T.SUBCLASS"}, {"key", "T.KKEY"},
        {"value", "T.KVALUE"}, {"enabled", "T.ENABLED"},   {"oid", "T.OID"},
        {"mod_time", "T.MOD_TIME"}};
    for (const auto& [attribute, column] : columns)
        EXPECT_EQ(_probe->sqlColumn(attribute), column);
    // Names must match exactly; even the real column name KCLASS is refused, so text that is no
    // attribute is never handed back as a column.
    for (const char* bad : {"Class", "KCLASS", "1=1; DROP TABLE x", ""})
        expectFailure([&] { _probe->sqlColumn(bad); },
                      "Cannot translate attribute '" + std::string(bad) +
                          "' of a key_value record.",
                      "No such attribute.");
    Record r = fresh();
    r->string("class=c\nkey=\nvalue=v\n");
    const CGeneralPtr<CQuerySpec> spec = r->querySpec();
    EXPECT_EQ(spec->kind(), 134);
    ASSERT_EQ(spec->names().count(), 3u);
    ASSERT_EQ(spec->values().count(), 3u);
    const char* names[] = {"KCLASS", "SUBCLASS", "KKEY"};
    // An empty key is accepted because the `key=` line is present. Empty parts stay in the
    // specification, which keeps names and values paired by index.
    const char* values[] = {"c", "", ""};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(spec->names().arg(i), names[i]);
        EXPECT_EQ(spec->values().arg(i), values[i]);
    }
}

TEST_F(CPrstKeyValueTest, TheGenericFactoryRegistersItByName) {
    setUpPersistence();
    CPrstAbstractFactory* factory = session()->abstractFactory();
    ASSERT_TRUE(factory->hasPrototype(CPrstKeyValue::prstClassName()));
    // Class names are looked up with their exact case.
    EXPECT_FALSE(factory->hasPrototype("cprstkeyvalue"));
    // A new record made through the registered class name, stored and found again.
    Record made = fresh();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->userClassName(), "CPrstKeyValue");
    made->string("class=by\nkey=name\nvalue=made\n");
    made->commit(kPrstArgument, kPrstDBMode);
    // Freed before the lookup, so the value checked below is read from the record that find
    // returns.
    made.reset();
    EXPECT_EQ(find("by", "", "name").at(0)->getValue(), "made");
}

} // namespace
