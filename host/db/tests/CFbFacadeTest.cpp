// host/db/tests/CFbFacadeTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "host/db/CFbFacade.h"
#include "host/db/CFbTablePrototype.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBForeignKeyMap.h"
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb/CDBRowRange.h"
#include "class_a/oodb/CDBSelectSpec.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb/CDBTypeStringMap.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "host/db/CFbClient.h"
#include "host/db/CFbTransaction.h"
#include "host/db/tests/FbTestSupport.h"
#include "host/db/tests/support/CFbFacadeProbe.h"

#include <firebird/Interface.h>
#include <gtest/gtest.h>
#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qel::host {
namespace {

using test::isqlList;
using test::TempFolder;
using Probe = test::CFbFacadeProbe;

class CFbFacadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        _file = test::copyTestDatabase(_folder.path(), "facade");
        _facade = open();
    }

    std::unique_ptr<CFbFacade> open() {
        auto facade = std::make_unique<CFbFacade>(&_controller);
        EXPECT_TRUE(facade->initDatabase("facade", _folder.path(), 30, false)) << reported();
        return facade;
    }

    // What the facade reported to this thread's exception facade since the last call.
    std::string reported() {
        CExceptionFacade* facade = _controller.exceptionFacade();
        const std::string texts = facade->count() == 0 ? std::string() : facade->texts("");
        facade->clear();
        return texts;
    }

    // Closes the facade so that isql, another process, sees the file alone.
    std::string list(const std::string& query) {
        _facade->closeDatabase();
        return isqlList(_file, query);
    }

    CDBClonePtr newTypes() { return _facade->newRecord(false, "fb_types", 0); }

    // A top record named so and its class levels, stored; the top record comes first.
    CDBRecordBatch storedTop(const std::string& name) {
        CDBRecordBatch made;
        EXPECT_TRUE(
            _facade->createTraverse("fb_top", CDBTagNames::fastSelectPk(), made, 1, 3, false));
        if (made.size() != 3)
            return CDBRecordBatch();
        (*made[0])["TOP_NAME"] = name;
        EXPECT_TRUE(_facade->commitClone(made[0], kPrstDBMode)) << reported();
        return made;
    }

    CDBClonePtr byKey(CFbFacade& facade, const std::string& table, uint32_t key) {
        CDBTagSpecs entry = test::standardEntry(CDBTagNames::selectWithPrimaryKey(), 0, 1);
        EXPECT_TRUE(facade.openStatement(table, entry));
        CDBSelectSpec spec;
        spec.setStatement(CDBTagNames::selectWithPrimaryKey());
        spec.setArgument(CDBTagNames::pk(), std::to_string(key));
        CDBRecordBatch batch;
        EXPECT_TRUE(facade.fastSelect(spec, batch, kPrstDBMode, 0, 2, table, 3)) << reported();
        return batch.size() == 1 ? batch[0] : CDBClonePtr();
    }

    qel::test::TestController _controller;
    TempFolder _folder;
    std::string _file;
    std::unique_ptr<CFbFacade> _facade;
};

TEST_F(CFbFacadeTest, NamesTablesByTheirPrototypeAndRefusesOtherTexts) {
    EXPECT_EQ(_facade->tableName(_folder.path(), "qel_domains"), "qel_domains");
    for (const char* name : {"", "1abc", "qel domains", "t; DROP TABLE qel_domains", "a'b",
                             "\"quoted\"", "T--x"})
        qel::test::expectFailure([&] { _facade->tableName(_folder.path(), name); },
                                 std::string("Cannot use '") + name + "' as a table name.",
                                 "A table name is a letter followed by letters, digits, '_' and "
                                 "'$'.");
    const CException e = qel::test::expectFailure(
        [&] { _facade->attachTable("no_such_table", _folder.path()); },
        "Cannot prepare statement 'no_such_table'.",
        "Dynamic SQL Error SQL error code = -204 Table unknown NO_SUCH_TABLE At line 1, column 15");
    EXPECT_EQ(e.module(), "host_db");
}

TEST_F(CFbFacadeTest, ReportsEachColumnWithTheTagOfItsDatabaseType) {
    const CDBTypeStringMap columns = _facade->tableColumns("qel_domains");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"PK", CDBFieldType::dbTypeLong()},         {"OID", CDBFieldType::dbTypeLong()},
        {"MOD_TIME", CDBFieldType::dbTypeInt64()},  {"PRIORITY", CDBFieldType::dbTypeInt64()},
        {"NAME", CDBFieldType::dbTypeString()},     {"MDATA", CDBFieldType::dbTypeTextBlob()},
        {"DOMAIN_TYPE", CDBFieldType::dbTypeLong()}, {"SECURED_REF", CDBFieldType::dbTypeLong()},
    };
    for (const auto& [column, tag] : expected)
        EXPECT_EQ(columns.get(column), tag) << column;
    EXPECT_EQ(columns.size(), 13u);
    CDBTypeStringMap handed;
    _facade->columnTypes("qel_domains", handed);
    EXPECT_EQ(handed.size(), 13u);
    EXPECT_EQ(_facade->tableColumns("fb_types").get("S"), CDBFieldType::dbTypeShort());
    EXPECT_EQ(_facade->tableColumns("fb_types").get("D"), CDBFieldType::dbTypeDouble());
    EXPECT_EQ(_facade->tableColumns("fb_types").get("F"), CDBFieldType::dbTypeFloat());
}

struct SchemaCase {
    const char* table;
    std::vector<std::string> columns;
};

// The generic tables with the columns their classes declare.
const SchemaCase kGenericTables[] = {
    {"qel_secured_object", {"DOM_MEMBERSHIPS_REF"}},
    {"qel_domain_mships", {"DOM_LIST"}},
    {"qel_domain_id", {"DOMAIN_ID", "SRC_PK", "SRC_TABLE", "DOMAIN_TYPE"}},
    {"qel_domain_mships_links", {"SRC_ATTR_REF", "SRC_ATTR_NAME", "DEST_ATTR_REF",
                                 "DEST_ATTR_NAME", "DEST_SEQ_KEY", "DEST_NAME_KEY"}},
    {"qel_accounts", {"NAME", "DESCRIPTION", "ENABLED", "ACLASS", "RECONFIG_TIME", "REPROV_TIME",
                      "SUBSCRIBER_ID", "SUBSCRIPTION_ID", "OID", "MOD_TIME", "SECURED_REF"}},
    {"qel_user_accounts", {"NAME", "ENABLED", "DESCRIPTION", "PASS", "LOCALE",
                           "MIN_CREATE_RIGHTS", "OID", "MOD_TIME", "SECURED_REF"}},
    {"qel_domains", {"PRIORITY", "NAME", "DESCRIPTION", "MDATA", "DOMAIN_TYPE", "OID", "MOD_TIME",
                     "SECURED_REF", "NAME_ID_REF", "GROUPDOM"}},
    {"qel_domain_name_id", {"DOMAIN_ID", "NAME"}},
    {"qel_bi_domgrp_links", {"SRC_ATTR_REF", "DEST_ATTR_REF", "DEST_SEQ_KEY"}},
    {"qel_domain_groups", {"NAME", "DESCRIPTION", "OID", "MOD_TIME", "SECURED_REF", "DOM_MEMBERS"}},
    {"qel_access_control", {"DOMAIN_ID", "ACCESS_ID", "OID", "MOD_TIME", "DOMAIN_REF",
                            "ACCOUNT_REF"}},
    {"qel_user_access_control", {"DOMAIN_ID", "ACCESS_ID", "OID", "MOD_TIME", "DOMAIN_REF",
                                 "ACCOUNT_REF"}},
    {"qel_keyvalues", {"KCLASS", "SUBCLASS", "KKEY", "KVALUE", "ENABLED", "OID", "MOD_TIME",
                       "SECURED_REF"}},
    {"qel_sql_query", {"NAME", "DESCRIPTION", "AUTOJOIN", "WHERE_CLAUSE", "TAG", "QUERY_ARGS",
                       "TARGET_CLASSES", "QUERY_GROUPS", "OID", "MOD_TIME", "SECURED_REF"}},
    {"qel_sql_arg", {"NAME", "ARG_TYPE"}},
    {"qel_sql_arg_links", {"SRC_ATTR_REF", "DEST_ATTR_REF", "DEST_NAME_KEY"}},
    {"qel_sql_target", {"NAME"}},
    {"qel_sql_target_links", {"SRC_ATTR_REF", "DEST_ATTR_REF"}},
    {"qel_query_grp_links", {"SRC_ATTR_REF", "DEST_ATTR_REF", "DEST_SEQ_KEY"}},
    {"qel_query_groups", {"NAME", "DESCRIPTION", "OID", "MOD_TIME", "SECURED_REF",
                          "QUERY_MEMBERS"}},
    {"qel_snmp_query", {"NAME", "DESCRIPTION", "PREFIX_NAME", "OBJECT_NAME", "MULTIPLIER",
                        "MAX_SAMPLES", "SAMPLE_INTERVAL", "ALARM_LOW", "ALARM_HIGH", "WARN_LOW",
                        "WARN_HIGH", "UNIT", "GROUP_MEMBERS", "OID", "MOD_TIME", "SECURED_REF"}},
    {"qel_snmp_groups", {"NAME", "DESCRIPTION", "OID", "MOD_TIME", "SECURED_REF",
                         "QUERY_MEMBERS"}},
    {"qel_snmp_grp_links", {"SRC_ATTR_REF", "DEST_ATTR_REF", "DEST_SEQ_KEY"}},
    {"qel_capability", {"TARGET_CLASS", "DESCRIPTION", "RIGHTS", "ROLE_ID", "OID", "MOD_TIME",
                        "SECURED_REF"}},
    {"qel_roles", {"OID", "MOD_TIME", "SECURED_REF", "CAPABILITIES", "DOMAIN_REF"}},
    {"qel_role_links", {"SRC_ATTR_REF", "DEST_ATTR_REF", "DEST_NAME_KEY"}},
    {"qel_address", {"ADDR", "SRC_PK", "SRC_TABLE"}},
};

// Every reference column has its class column and a foreign key that new records carry, at -1.
TEST_F(CFbFacadeTest, TheSchemaHoldsTheGenericTablesWithTheirReferences) {
    for (const auto& c : kGenericTables) {
        SCOPED_TRACE(c.table);
        const CDBTypeStringMap columns = _facade->tableColumns(c.table);
        EXPECT_EQ(columns.get("PK"), CDBFieldType::dbTypeLong());
        for (const std::string& column : c.columns)
            EXPECT_TRUE(columns.exists(column)) << column;
        CDBClonePtr record = _facade->newRecord(false, c.table, 0);
        for (const auto& [column, tag] : columns) {
            if (column.size() < 4 || column.compare(column.size() - 4, 4, "_REF") != 0)
                continue;
            EXPECT_TRUE(columns.exists(column + "_CL")) << column;
            EXPECT_EQ(record->get(column), "-1") << column;
            EXPECT_NO_THROW(record->foreignKeys()->find(column)) << column;
        }
        // A first record of every table can be written and read back.
        ASSERT_TRUE(_facade->commitClone(record, kPrstDBMode)) << reported();
        EXPECT_TRUE(byKey(*_facade, c.table, record->primaryKey()).isValid());
    }
}

TEST_F(CFbFacadeTest, OpensEveryStandardStatementAndDefersThePositionedOnes) {
    const std::set<std::string> positioned = {
        CDBTagNames::updateShortUsingCursor(), CDBTagNames::deleteShortUsingCursor(),
        CDBTagNames::updateLongUsingCursor(), CDBTagNames::deleteLongUsingCursor()};
    int32_t seqNr = 0;
    for (const char* table : {"qel_domains", "fb_types"}) {
        for (const auto& row : CDBTagNames::standardTags()) {
            CDBTagSpecs entry = test::standardEntry(row.tag, 4, ++seqNr);
            EXPECT_FALSE(_facade->isStatementOpen(table, entry)) << row.tag;
            EXPECT_TRUE(_facade->openStatement(table, entry)) << row.tag << ": " << reported();
            EXPECT_TRUE(_facade->isStatementOpen(table, entry)) << row.tag;
            EXPECT_EQ(Probe::isPrepared(*_facade, table, row.tag), positioned.count(row.tag) == 0)
                << table << " " << row.tag;
            // Opening again keeps the statement.
            EXPECT_TRUE(_facade->openStatement(table, entry)) << row.tag;
        }
    }
    // Once the cursor of the short positioned statements is open, they are prepared.
    CDBSelectSpec single;
    single.setStatement(CDBTagNames::selectSingleForCursor());
    single.setArgument("PK", "1");
    CDBRecordBatch none;
    EXPECT_TRUE(_facade->fastSelect(single, none, kPrstDBMode, 0, 1, "fb_types", 3)) << reported();
    EXPECT_TRUE(Probe::isPrepared(*_facade, "fb_types", CDBTagNames::updateShortUsingCursor()));
    EXPECT_TRUE(Probe::isPrepared(*_facade, "fb_types", CDBTagNames::deleteShortUsingCursor()));
    EXPECT_FALSE(Probe::isPrepared(*_facade, "fb_types", CDBTagNames::updateLongUsingCursor()));
    // The engine itself refuses to prepare a positioned statement before its cursor is open.
    CDBTagSpecs cursorless = test::standardEntry(CDBTagNames::selectForCursor(), 4, 99);
    cursorless.spec().setStatement("DELETE FROM <<TABLE>> WHERE CURRENT OF C1");
    cursorless.spec().setTag("PROBE");
    cursorless.spec().setTextMode(3);
    EXPECT_FALSE(_facade->openStatement("fb_types", cursorless));
    EXPECT_NE(reported().find("Cannot prepare statement 'PROBE'."), std::string::npos);
}

struct ColumnCase {
    const char* column;
    std::string value;
    std::string stored;
};

const ColumnCase kColumns[] = {
    {"I", "-2147483648", "-2147483648"},
    {"I", "2147483647", "2147483647"},
    {"B", "-9223372036854775808", "-9223372036854775808"},
    {"B", "9223372036854775807", "9223372036854775807"},
    {"B", "4294967295", "4294967295"},
    {"S", "-32768", "-32768"},
    {"D", "0.500000", "0.5"},
    {"F", "-1.250000", "-1.25"},
    {"V", "it's -- a; \"test\" ' OR '1'='1", "it's -- a; \"test\" ' OR '1'='1"},
    {"X", std::string(70000, 'x') + "'); DELETE FROM fb_types; --",
     std::string(70000, 'x') + "'); DELETE FROM fb_types; --"},
    {"FLAG", "1", "1"},
};

TEST_F(CFbFacadeTest, StoresEveryColumnTypeAndReadsNullMarkersForColumnsWithoutValue) {
    std::vector<uint32_t> keys;
    for (const auto& c : kColumns) {
        CDBClonePtr record = newTypes();
        EXPECT_TRUE(record->isNew());
        EXPECT_EQ(record->get(c.column), _facade->tableColumns("fb_types").get(c.column));
        (*record)[c.column] = c.value;
        record->setModified(true);
        ASSERT_TRUE(_facade->commitClone(record, kPrstDBMode)) << c.column << ": " << reported();
        EXPECT_FALSE(record->isNew());
        EXPECT_FALSE(record->isModified());
        keys.push_back(record->primaryKey());
    }
    auto reader = open();
    for (size_t i = 0; i < keys.size(); ++i) {
        const ColumnCase& c = kColumns[i];
        CDBClonePtr record = byKey(*reader, "fb_types", keys[i]);
        ASSERT_TRUE(record.isValid()) << c.column;
        EXPECT_EQ(record->get(c.column), c.stored) << c.column;
        EXPECT_TRUE(record->isLoaded());
        // Every other column came back without a value: its type tag.
        for (const char* other : {"I", "B", "S", "D", "F", "V", "X", "FLAG"}) {
            if (std::string(other) == c.column)
                continue;
            EXPECT_EQ(record->get(other), _facade->tableColumns("fb_types").get(other))
                << c.column << " " << other;
        }
    }
    reader.reset();
    const std::string listed =
        list("SELECT I, V FROM fb_types WHERE PK = " + std::to_string(keys[8]));
    EXPECT_NE(listed.find("I                               <null>"), std::string::npos) << listed;
    EXPECT_NE(listed.find("V                               it's -- a; \"test\" ' OR '1'='1"),
              std::string::npos)
        << listed;
}

// The transaction's number, or its oldest snapshot, that the engine tells of it.
int64_t transactionInfo(Firebird::ITransaction* transaction, unsigned char item) {
    Firebird::ThrowStatusWrapper status(CFbClient::instance().master()->getStatus());
    unsigned char buffer[32] = {};
    transaction->getInfo(&status, 1, &item, sizeof buffer, buffer);
    status.dispose();
    if (buffer[0] != item)
        return -1;
    const unsigned length = buffer[1] | buffer[2] << 8;
    int64_t value = 0;
    for (unsigned i = 0; i < length && i < 8; ++i)
        value |= static_cast<int64_t>(buffer[3 + i]) << (8 * i);
    return value;
}

// A reader's look-ups all run in the one read transaction it keeps, yet each sees every row
// another session committed before it, changed or new; and the kept transaction holds back no
// garbage collection: the oldest snapshot of a later transaction is past it.
TEST_F(CFbFacadeTest, TheKeptReadTransactionSeesEachCommitBeforeALookUpAndHoldsNoGarbage) {
    CDBClonePtr first = newTypes();
    (*first)["V"] = "before";
    first->setModified(true);
    ASSERT_TRUE(_facade->commitClone(first, kPrstDBMode)) << reported();
    auto reader = open();
    CDBClonePtr read = byKey(*reader, "fb_types", first->primaryKey());
    ASSERT_TRUE(read.isValid());
    EXPECT_EQ(read->get("V"), "before");
    Firebird::ITransaction* kept = Probe::readTransaction(*reader);
    ASSERT_NE(kept, nullptr);
    const int64_t keptNumber = transactionInfo(kept, isc_info_tra_id);
    ASSERT_GT(keptNumber, 0);

    (*first)["V"] = "after";
    first->setModified(true);
    ASSERT_TRUE(_facade->commitClone(first, kPrstDBMode)) << reported();
    CDBClonePtr second = newTypes();
    (*second)["V"] = "new";
    second->setModified(true);
    ASSERT_TRUE(_facade->commitClone(second, kPrstDBMode)) << reported();

    read = byKey(*reader, "fb_types", first->primaryKey());
    ASSERT_TRUE(read.isValid());
    EXPECT_EQ(read->get("V"), "after");
    read = byKey(*reader, "fb_types", second->primaryKey());
    ASSERT_TRUE(read.isValid());
    EXPECT_EQ(read->get("V"), "new");
    EXPECT_EQ(Probe::readTransaction(*reader), kept);

    auto later = Probe::beginWrite(*_facade);
    EXPECT_GT(transactionInfo(later->get(), isc_info_tra_oldest_snapshot), keptNumber);
    later->rollback();
}

TEST_F(CFbFacadeTest, ALoadByKeyReadsTheKeyTextAsABindDoes) {
    CDBClonePtr stored = newTypes();
    ASSERT_TRUE(_facade->commitClone(stored, kPrstDBMode)) << reported();
    const std::string key = std::to_string(stored->primaryKey());
    CDBTagSpecs entry = test::standardEntry(CDBTagNames::selectWithPrimaryKey(), 0, 1);
    ASSERT_TRUE(_facade->openStatement("fb_types", entry));
    struct Case {
        std::string text;
        bool ran;
        size_t rows;
    };
    const Case cases[] = {
        {key, true, 1},           {"999999999", true, 0}, {"1000000000", true, 0},
        {"0" + key, false, 0},    {key + "x", false, 0},  {"-0", true, 0},
        {CDBFieldType::dbTypeUnknown(), true, 0},         {"", false, 0},
        {"2147483648", false, 0}, {key, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CDBSelectSpec spec;
        spec.setStatement(CDBTagNames::selectWithPrimaryKey());
        spec.setArgument(CDBTagNames::pk(), c.text);
        CDBRecordBatch batch;
        EXPECT_EQ(_facade->fastSelect(spec, batch, kPrstDBMode, 0, 2, "fb_types", 3), c.ran);
        EXPECT_EQ(batch.size(), c.rows);
        const std::string texts = reported();
        if (!c.ran)
            EXPECT_NE(texts.find("Cannot write column 'PK' of table 'fb_types'."),
                      std::string::npos)
                << texts;
        if (c.rows == 1)
            EXPECT_EQ(batch[0]->get("PK"), key);
    }
}

TEST_F(CFbFacadeTest, RefusesAValueThatDoesNotFitItsColumnAndWritesNothing) {
    const std::vector<std::pair<std::string, std::string>> misfits = {
        {"I", "2147483648"}, {"S", "40000"}, {"B", "9223372036854775808"},
        {"V", std::string(65, 'v')}, {"I", "12abc"}, {"FLAG", "017"}};
    for (const auto& [column, value] : misfits) {
        CDBClonePtr record = newTypes();
        (*record)[column] = value;
        record->setModified(true);
        EXPECT_FALSE(_facade->commitClone(record, kPrstDBMode)) << column;
        const std::string texts = reported();
        EXPECT_NE(texts.find("Cannot write column '" + column + "' of table 'fb_types'."),
                  std::string::npos)
            << texts;
        EXPECT_EQ(texts.find(value), std::string::npos) << "the value shows in " << texts;
        EXPECT_TRUE(record->isNew()) << column;
        EXPECT_TRUE(record->isModified()) << column;
    }
    const std::string listed = list("SELECT COUNT(*) AS N FROM fb_types");
    EXPECT_NE(listed.find("N                               0"), std::string::npos) << listed;
}

TEST_F(CFbFacadeTest, CommitsRefreshesAndRollsBackRecords) {
    CDBClonePtr record = newTypes();
    (*record)["V"] = "first";
    ASSERT_TRUE(_facade->commitClone(record, kPrstDBMode)) << reported();
    const uint32_t key = record->primaryKey();
    EXPECT_GT(key, 0u);

    // Changed and rolled back: the stored row comes back.
    (*record)["V"] = "changed";
    record->setModified(true);
    record->markDeleted();
    EXPECT_TRUE(_facade->rollbackClone(record, kPrstDBMode)) << reported();
    EXPECT_EQ(record->get("V"), "first");
    EXPECT_FALSE(record->isModified());
    EXPECT_FALSE(record->isDeleted());

    // Another set-up changes the row; a refresh sees it.
    {
        auto other = open();
        CDBClonePtr copy = byKey(*other, "fb_types", key);
        ASSERT_TRUE(copy.isValid());
        (*copy)["V"] = "by the other";
        copy->setModified(true);
        ASSERT_TRUE(other->commitClone(copy, kPrstDBMode)) << reported();
    }
    EXPECT_TRUE(_facade->refreshClone(record, kPrstDBMode)) << reported();
    EXPECT_EQ(record->get("V"), "by the other");

    // An unchanged record is not written; a deleted one goes.
    EXPECT_TRUE(_facade->commitClone(record, kPrstDBMode));
    record->markDeleted();
    ASSERT_TRUE(_facade->commitClone(record, kPrstDBMode)) << reported();
    EXPECT_FALSE(_facade->refreshClone(record, kPrstDBMode));
    EXPECT_NE(reported().find("Cannot read record " + std::to_string(key) +
                              " of table 'fb_types'. (The row is not in the table.)"),
              std::string::npos);
    const std::string listed = list("SELECT COUNT(*) AS N FROM fb_types");
    EXPECT_NE(listed.find("N                               0"), std::string::npos) << listed;
}

TEST_F(CFbFacadeTest, NeverWritesTransientRecords) {
    CDBClonePtr record = _facade->newRecord(true, "fb_types", 0);
    (*record)["V"] = "transient";
    record->setModified(true);
    EXPECT_FALSE(record->refreshable());
    EXPECT_TRUE(_facade->commitClone(record, kPrstDBMode));
    EXPECT_TRUE(record->isNew());
    const std::string listed = list("SELECT COUNT(*) AS N FROM fb_types");
    EXPECT_NE(listed.find("N                               0"), std::string::npos) << listed;
}

TEST_F(CFbFacadeTest, SetsAndAdvancesSequencesWithinThirtyTwoBits) {
    _facade->setSequence(41, "qel_domains");
    EXPECT_EQ(_facade->nextSequence("qel_domains"), 42);
    EXPECT_EQ(_facade->nextSequence("qel_domains"), 43);
    _facade->setSequence(2147483646, "fb_types");
    EXPECT_EQ(_facade->nextSequence("fb_types"), 2147483647);
    qel::test::expectFailure([&] { _facade->nextSequence("fb_types"); },
                             "Cannot take the next value of the sequence of 'fb_types'.",
                             "The value does not fit 32 bits.");
    for (int64_t value : {int64_t{-1}, int64_t{2147483648}})
        qel::test::expectFailure([&] { _facade->setSequence(value, "qel_domains"); },
                                 "Cannot set the sequence of 'qel_domains'.",
                                 "The value does not fit 32 bits.");
    // The next record of a table whose generator ran out is refused.
    CDBClonePtr record = newTypes();
    EXPECT_FALSE(_facade->commitClone(record, kPrstDBMode));
    EXPECT_NE(reported().find("The table's generator has no 32-bit key left."),
              std::string::npos);
}

TEST_F(CFbFacadeTest, NewRecordKeysStayUniqueAcrossSetUpsRollbacksAndARestart) {
    std::set<uint32_t> keys;
    size_t stored = 0;
    const auto insert = [&](CFbFacade& facade, const std::string& value) {
        CDBClonePtr record = facade.newRecord(false, "fb_types", 0);
        (*record)["V"] = value;
        EXPECT_TRUE(facade.commitClone(record, kPrstDBMode)) << reported();
        EXPECT_TRUE(keys.insert(record->primaryKey()).second)
            << value << ": " << record->primaryKey();
        ++stored;
        return record->primaryKey();
    };
    _facade->setKeyBlock(64);
    auto other = open();
    other->setKeyBlock(16);
    for (int i = 0; i < 3; ++i) {
        insert(*_facade, "first " + std::to_string(i));
        insert(*other, "second " + std::to_string(i));
    }
    // A rolled-back insert's key is not handed out again.
    _facade->beforeTableWork("fb_types", 0, false);
    CDBClonePtr dropped = newTypes();
    (*dropped)["V"] = "rolled back";
    ASSERT_TRUE(_facade->commitClone(dropped, kPrstDBMode)) << reported();
    const uint32_t droppedKey = dropped->primaryKey();
    _facade->afterTableFailure("fb_types");
    EXPECT_TRUE(keys.insert(droppedKey).second);
    // A reserved key is the insert's.
    CDBClonePtr reserved = newTypes();
    const uint32_t key = other->reserveKey(reserved, "fb_types");
    EXPECT_TRUE(keys.insert(key).second) << key;
    (*reserved)["V"] = "reserved";
    ASSERT_TRUE(other->commitClone(reserved, kPrstDBMode)) << reported();
    EXPECT_EQ(reserved->primaryKey(), key);
    ++stored;
    // The sequence's next value lies above every key either set-up handed out; the set-up that
    // took it hands out keys above it.
    const int64_t next = _facade->nextSequence("fb_types");
    EXPECT_GT(next, static_cast<int64_t>(*keys.rbegin()));
    EXPECT_GT(insert(*_facade, "after the sequence"), next);
    insert(*other, "after the sequence too");
    // A sequence set: the keys left of the block are given up, the next is the sequence's.
    _facade->setSequence(next + 1000, "fb_types");
    EXPECT_EQ(insert(*_facade, "after setting"), static_cast<uint32_t>(next + 1001));
    // A restart takes keys past every block taken before it.
    other.reset();
    _facade = open();
    _facade->setKeyBlock(64);
    for (int i = 0; i < 3; ++i)
        insert(*_facade, "restarted " + std::to_string(i));
    const std::string listed =
        list("SELECT COUNT(*) AS N, COUNT(DISTINCT PK) AS D FROM fb_types");
    const std::string count = std::to_string(stored);
    EXPECT_NE(listed.find("N                               " + count), std::string::npos) << listed;
    EXPECT_NE(listed.find("D                               " + count), std::string::npos) << listed;
}

TEST_F(CFbFacadeTest, FastSelectsPageThroughAllRecordsAndBindHostileArguments) {
    const std::vector<std::string> values = {"a", "b", "x' OR '1'='1", "c; DELETE FROM fb_types",
                                             "d", "e", "f"};
    for (const std::string& value : values) {
        CDBClonePtr record = newTypes();
        (*record)["V"] = value;
        ASSERT_TRUE(_facade->commitClone(record, kPrstDBMode)) << reported();
    }
    CDBTagSpecs above = test::standardEntry(CDBTagNames::fastSelectPkGt(), 0, 1);
    ASSERT_TRUE(_facade->openStatement("fb_types", above));
    CDBSelectSpec spec;
    spec.setStatement(CDBTagNames::fastSelectPkGt());
    spec.setArgument("pk", "-1");
    CDBRecordBatch batch;
    ASSERT_TRUE(_facade->fastSelect(spec, batch, 2, 0, 3, "fb_types", 2)) << reported();
    std::vector<size_t> sizes = {batch.size()};
    for (int i = 0; i < 3; ++i) {
        CDBRecordBatch next;
        ASSERT_TRUE(_facade->fastSelectNext(spec, next, 4, 0, 3, "fb_types"));
        sizes.push_back(next.size());
        batch.append(next);
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{3, 3, 1, 0}));
    ASSERT_EQ(batch.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(batch[i]->get("V"), values[i]);

    // A named statement with a text argument finds exactly the row that holds the text.
    CDBTagSpecs named("test.by_v", 2);
    CDBTagSpec byV;
    byV.setStatement("SELECT * FROM <<TABLE>> WHERE V = ?");
    byV.setArgNames("V");
    byV.setArgTypes(CDBFieldType::dbTypeString());
    byV.setAccessKind(4);
    named.insert("test.by_v", byV);
    ASSERT_TRUE(_facade->openStatement("fb_types", named)) << reported();
    CDBSelectSpec query;
    query.setStatement("test.by_v");
    query.setArgument("V", "x' OR '1'='1");
    CDBRecordBatch found;
    ASSERT_TRUE(_facade->fastSelect(query, found, kPrstDBMode, 0, 10, "fb_types", 2)) << reported();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->get("V"), "x' OR '1'='1");
    // An argument the spec does not carry is refused by name.
    CDBSelectSpec missing;
    missing.setStatement("test.by_v");
    EXPECT_FALSE(_facade->fastSelect(missing, found, kPrstDBMode, 0, 10, "fb_types", 2));
    EXPECT_NE(reported().find("Cannot run statement 'test.by_v' of table 'fb_types'. (No value "
                              "for argument 'V'.)"),
              std::string::npos);
    // A statement that was never opened is refused.
    CDBSelectSpec unopened;
    unopened.setStatement(CDBTagNames::fastSelectPkLt());
    EXPECT_FALSE(_facade->fastSelect(unopened, found, kPrstDBMode, 0, 10, "fb_types", 2));
    EXPECT_NE(reported().find("(The statement is not open.)"), std::string::npos);
}

// A statement that changes rows runs without a cursor: in the open table work, whose end
// decides, or in a transaction of its own; a statement that returns rows is refused.
TEST_F(CFbFacadeTest, ExecutesARowChangeInTheTableWorkOrInATransactionOfItsOwn) {
    for (const std::string value : {"a", "b", "c"}) {
        CDBClonePtr record = newTypes();
        (*record)["V"] = value;
        ASSERT_TRUE(_facade->commitClone(record, kPrstDBMode)) << reported();
    }
    CDBTagSpecs named("test.drop_v", 2);
    CDBTagSpec drop;
    drop.setStatement("DELETE FROM <<TABLE>> WHERE V = ?");
    drop.setArgNames("V");
    drop.setArgTypes(CDBFieldType::dbTypeString());
    named.insert("test.drop_v", drop);
    ASSERT_TRUE(_facade->openStatement("fb_types", named)) << reported();
    CDBTagSpecs above = test::standardEntry(CDBTagNames::fastSelectPkGt(), 0, 1);
    ASSERT_TRUE(_facade->openStatement("fb_types", above));
    const auto dropped = [&](const std::string& value) {
        CDBSelectSpec spec;
        spec.setStatement("test.drop_v");
        spec.setKind(CDBSelectSpec::kExecute);
        spec.setArgument("V", value);
        return _facade->execute(spec, kPrstDBMode, "fb_types");
    };

    // The open fast select ends: the change may remove the rows it was to read.
    CDBSelectSpec all;
    all.setStatement(CDBTagNames::fastSelectPkGt());
    all.setArgument("PK", "-1");
    CDBRecordBatch batch;
    ASSERT_TRUE(_facade->fastSelect(all, batch, kPrstDBMode, 0, 1, "fb_types", 2)) << reported();
    ASSERT_EQ(batch.size(), 1u);
    // Work that fails takes the change back; the other rows' reads see it while it is open.
    _facade->beforeTableWork("fb_types", 0, false);
    EXPECT_TRUE(dropped("a")) << reported();
    CDBRecordBatch rest;
    EXPECT_TRUE(_facade->fastSelectNext(all, rest, 4, 0, 10, "fb_types"));
    EXPECT_EQ(rest.size(), 0u) << "the fast select ended";
    _facade->afterTableFailure("fb_types");
    // Work that ends well keeps it, as does a change outside table work.
    _facade->beforeTableWork("fb_types", 0, false);
    EXPECT_TRUE(dropped("b")) << reported();
    _facade->signalTable("fb_types", 2);
    EXPECT_TRUE(dropped("c' OR '1'='1")) << reported();
    EXPECT_TRUE(dropped("c")) << reported();
    EXPECT_FALSE(Probe::inTableWork(*_facade));

    struct Refusal {
        std::string statement;
        std::string reason;
    };
    const Refusal refusals[] = {
        {CDBTagNames::fastSelectPkGt(), "The statement returns rows."},
        {CDBTagNames::fastSelectPkLt(), "The statement is not open."},
    };
    for (const Refusal& r : refusals) {
        CDBSelectSpec spec;
        spec.setStatement(r.statement);
        spec.setArgument("PK", "-1");
        EXPECT_FALSE(_facade->execute(spec, kPrstDBMode, "fb_types")) << r.statement;
        EXPECT_NE(reported().find("Cannot run statement '" + r.statement +
                                  "' of table 'fb_types'. (" + r.reason + ")"),
                  std::string::npos)
            << r.statement;
    }
    CDBSelectSpec unbound;
    unbound.setStatement("test.drop_v");
    EXPECT_FALSE(_facade->execute(unbound, kPrstDBMode, "fb_types"));
    EXPECT_NE(reported().find("(No value for argument 'V'.)"), std::string::npos);
    const std::string listed = list("SELECT V FROM fb_types ORDER BY V");
    EXPECT_NE(listed.find("V                               a"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("V                               b"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("V                               c"), std::string::npos) << listed;
}

TEST_F(CFbFacadeTest, SelectsCountsAndPagesWithWhereTexts) {
    for (int i = 0; i < 7; ++i) {
        CDBClonePtr record = newTypes();
        (*record)["I"] = std::to_string(i);
        ASSERT_TRUE(_facade->commitClone(record, kPrstDBMode)) << reported();
    }
    CDBSelectSpec spec;
    spec.setStatement("fb_types");
    spec.setSelection("T.I >= 2");
    CDBRecordBatch batch;
    ASSERT_TRUE(_facade->select(spec, batch, kPrstDBMode, 0, "desc", "I", 2, "fb_types"))
        << reported();
    std::vector<std::string> seen;
    for (const auto& r : batch)
        seen.push_back(r->get("I"));
    for (int i = 0; i < 3; ++i) {
        CDBRecordBatch next;
        ASSERT_TRUE(_facade->selectNext(spec, next, 3, 0, "asc", "selected_tag_sort", 2,
                                        "fb_types"));
        for (const auto& r : next)
            seen.push_back(r->get("I"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"6", "5", "4", "3", "2"}));

    CDBRecordBatch counted;
    ASSERT_TRUE(_facade->selectCount(spec, counted, kPrstDBMode, "fb_types")) << reported();
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0]->get(CDBTagNames::count()), "5");
    EXPECT_EQ(counted[0]->size(), 1u);

    CDBRecordBatch refused;
    EXPECT_FALSE(_facade->select(spec, refused, kPrstDBMode, 0, "sideways", "I", 2, "fb_types"));
    EXPECT_NE(reported().find("Cannot sort by 'sideways'."), std::string::npos);
    EXPECT_FALSE(_facade->select(spec, refused, kPrstDBMode, 0, "asc", "I; DROP TABLE fb_types", 2,
                                 "fb_types"));
    EXPECT_NE(reported().find("Cannot sort by 'I; DROP TABLE fb_types'."), std::string::npos);
    spec.setConstraint("fb_base, qel_domains x");
    EXPECT_FALSE(_facade->select(spec, refused, kPrstDBMode, 0, "asc", "I", 2, "fb_types"));
    EXPECT_NE(reported().find("Cannot join table 'qel_domains x'."), std::string::npos);
}

// The values of a plain select reach its marks as bound values, never as text; the sort
// column is one of the table's.
TEST_F(CFbFacadeTest, BindsThePlainSelectValuesAndSortsOnlyByAColumn) {
    const char* const texts[] = {"v0", "v1", "x' OR '1'='1", "v3", "v4"};
    for (int i = 0; i < 5; ++i) {
        CDBClonePtr record = newTypes();
        (*record)["I"] = std::to_string(i);
        (*record)["V"] = texts[i];
        ASSERT_TRUE(_facade->commitClone(record, kPrstDBMode)) << reported();
    }
    CDBSelectSpec spec;
    spec.setStatement("fb_types");
    spec.setSelection("T.I >= ? AND T.V <> ?");
    spec.setArgument("1", "1");
    spec.setArgument("2", "x' OR '1'='1");
    const auto values = [](const CDBRecordBatch& batch) {
        std::vector<std::string> seen;
        for (const auto& r : batch)
            seen.push_back(r->get("I"));
        return seen;
    };
    CDBRecordBatch batch;
    ASSERT_TRUE(_facade->select(spec, batch, kPrstDBMode, 0, "asc", "i", 10, "fb_types"))
        << reported();
    EXPECT_EQ(values(batch), (std::vector<std::string>{"1", "3", "4"}));
    CDBRecordBatch counted;
    ASSERT_TRUE(_facade->selectCount(spec, counted, kPrstDBMode, "fb_types")) << reported();
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0]->get(CDBTagNames::count()), "3");
    CDBRecordBatch page;
    ASSERT_TRUE(_facade->selectTraverse(spec, page, "fb_types", kPrstDBMode, 0, "desc", "I",
                                        CDBRowRange(1, 2), 10))
        << reported();
    EXPECT_EQ(values(page), (std::vector<std::string>{"3", "1"}));

    struct Refused {
        const char* selection;
        std::vector<std::pair<const char*, const char*>> arguments;
        const char* sortColumn;
        const char* reason;
    };
    const Refused refused[] = {
        {"T.I = ?", {}, "I", "(No value for argument '1'.)"},
        {"T.I = ? OR T.I = ?", {{"1", "1"}}, "I",
         "(No value for argument '2'.)"},
        {"T.I = 1", {{"1", "1"}}, "I",
         "(The selection holds 0 marks for more values.)"},
        {"T.I = ?", {{"1", "1"}, {"2", "2"}}, "I",
         "(The selection holds 1 marks for more values.)"},
        {"T.I = ?", {{"1", "1 OR 1=1"}}, "I", nullptr},
        {"T.I = ?", {{"1", "1"}}, "NOPE", "Cannot sort by 'NOPE'."},
        {"T.I = ?", {{"1", "1"}}, "T.I", "Cannot sort by 'T.I'."},
        {"T.I = ?", {{"1", "1"}}, "fb_types", "Cannot sort by 'fb_types'."},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.selection);
        CDBSelectSpec bad;
        bad.setStatement("fb_types");
        bad.setSelection(r.selection);
        for (const auto& [key, value] : r.arguments)
            bad.setArgument(key, value);
        CDBRecordBatch none;
        EXPECT_FALSE(
            _facade->select(bad, none, kPrstDBMode, 0, "asc", r.sortColumn, 10, "fb_types"));
        const std::string texts = reported();
        if (r.reason != nullptr) {
            EXPECT_NE(texts.find(r.reason), std::string::npos) << texts;
        }
        EXPECT_FALSE(_facade->selectTraverse(bad, none, "fb_types", kPrstDBMode, 0, "asc",
                                             r.sortColumn, CDBRowRange(), 10));
        if (std::string(r.sortColumn) == "I") {
            EXPECT_FALSE(_facade->selectCount(bad, none, kPrstDBMode, "fb_types"));
        }
        EXPECT_TRUE(none.empty());
        reported();
    }
    // The rows are as written: no value ran as text.
    const std::string listed = list("SELECT COUNT(*) AS N, MIN(V) AS LOW FROM fb_types");
    EXPECT_NE(listed.find("N                               5"), std::string::npos) << listed;
    EXPECT_NE(listed.find("LOW                             v0"), std::string::npos) << listed;
}

// An object of three class levels: its records are made, written and read together, the
// top record first.
TEST_F(CFbFacadeTest, TraversesClassLevelsWithTheTopRecordFirst) {
    std::vector<uint32_t> tops;
    for (const char* name : {"one", "two"}) {
        CDBRecordBatch made;
        ASSERT_TRUE(_facade->createTraverse("fb_top", CDBTagNames::fastSelectPk(), made, 1, 3,
                                            false))
            << reported();
        ASSERT_EQ(made.size(), 3u);
        EXPECT_EQ(made[0]->tableName(), "fb_top");
        EXPECT_EQ(made[1]->tableName(), "fb_middle");
        EXPECT_EQ(made[2]->tableName(), "fb_base");
        EXPECT_EQ(made[0]->get("MIDDLE_REF"), "-1");
        EXPECT_EQ(made[0]->get("OTHER_REF"), "-1");
        EXPECT_TRUE(made[0]->foreignKeys()->find("MIDDLE_REF").record() == made[1]);
        (*made[0])["TOP_NAME"] = std::string("top ") + name;
        (*made[1])["MIDDLE_NAME"] = std::string("middle ") + name;
        (*made[2])["BASE_NAME"] = std::string("base ") + name;
        // Writing the top record writes its new levels first and takes their keys.
        ASSERT_TRUE(_facade->commitClone(made[0], kPrstDBMode)) << reported();
        EXPECT_FALSE(made[1]->isNew());
        EXPECT_FALSE(made[2]->isNew());
        EXPECT_EQ(made[0]->get("MIDDLE_REF"), std::to_string(made[1]->primaryKey()));
        EXPECT_EQ(made[1]->get("BASE_REF"), std::to_string(made[2]->primaryKey()));
        EXPECT_EQ(made[0]->get("OTHER_REF"), "-1");
        tops.push_back(made[0]->primaryKey());
    }
    auto reader = open();
    CDBSelectSpec spec;
    spec.setStatement("fb_top");
    spec.setSelection("T.PK >= 0");
    spec.setTraverseTag(CDBTagNames::fastSelectPk());
    CDBRecordBatch batch;
    ASSERT_TRUE(reader->selectTraverse(spec, batch, "fb_top", kPrstDBMode, 3, "asc", "PK",
                                       CDBRowRange(), 50))
        << reported();
    std::vector<std::string> names;
    for (const auto& r : batch)
        names.push_back(r->tableName() + ":" +
                        r->get(r->tableName() == "fb_top"      ? "TOP_NAME"
                               : r->tableName() == "fb_middle" ? "MIDDLE_NAME"
                                                               : "BASE_NAME"));
    EXPECT_EQ(names, (std::vector<std::string>{"fb_top:top one", "fb_middle:middle one",
                                               "fb_base:base one", "fb_top:top two",
                                               "fb_middle:middle two", "fb_base:base two"}));
    EXPECT_TRUE(batch[0]->foreignKeys()->find("MIDDLE_REF").record() == batch[1]);
    EXPECT_FALSE(batch[0]->foreignKeys()->find("MIDDLE_REF").isStale());
    // The level count limits the depth, the row range the objects.
    CDBRecordBatch shallow;
    ASSERT_TRUE(reader->selectTraverse(spec, shallow, "fb_top", kPrstDBMode, 1, "asc", "PK",
                                       CDBRowRange(1, 1), 50));
    ASSERT_EQ(shallow.size(), 2u);
    EXPECT_EQ(shallow[0]->get("TOP_NAME"), "top two");
    EXPECT_EQ(shallow[1]->tableName(), "fb_middle");
    CDBRecordBatch counted;
    ASSERT_TRUE(reader->selectCountTraverse(spec, counted, "fb_top", kPrstDBMode, 3));
    EXPECT_EQ(counted[0]->get("COUNT"), "2");
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs pairsOf(const CDBResultClone& record) {
    return Pairs(record.begin(), record.end());
}

std::vector<std::string> foreignKeyColumns(const CDBResultClone& record) {
    std::vector<std::string> columns;
    for (const auto& [column, value] : *record.foreignKeys())
        columns.push_back(column);
    return columns;
}

// Every way of reading rows gives records of the table's columns, each with its value or null
// marker, stale foreign keys of their own, and the flags of a loaded record.
TEST_F(CFbFacadeTest, ReadsEveryRowIntoARecordOfItsOwnWithTheTableColumnsAndForeignKeys) {
    CDBRecordBatch made;
    ASSERT_TRUE(
        _facade->createTraverse("fb_top", CDBTagNames::fastSelectPk(), made, 1, 3, false));
    (*made[0])["TOP_NAME"] = "top";
    (*made[1])["MIDDLE_NAME"] = "middle";
    (*made[2])["BASE_NAME"] = std::string(40, 'b');
    ASSERT_TRUE(_facade->commitClone(made[0], kPrstDBMode)) << reported();
    const uint32_t topKey = made[0]->primaryKey();
    const std::string top = std::to_string(topKey);
    const std::string middle = std::to_string(made[1]->primaryKey());
    const std::string base = std::to_string(made[2]->primaryKey());
    const Pairs expected = {{"MIDDLE_REF", middle},
                            {"OTHER_REF", "-1"},
                            {"OTHER_REF_CL", _facade->tableColumns("fb_top").get("OTHER_REF_CL")},
                            {"PK", top},
                            {"TOP_NAME", "top"}};

    auto reader = open();
    std::vector<std::pair<std::string, CDBClonePtr>> reads;
    reads.emplace_back("by key", byKey(*reader, "fb_top", topKey));
    CDBSelectSpec spec;
    spec.setStatement("fb_top");
    spec.setSelection("T.PK >= 0");
    CDBRecordBatch selected;
    ASSERT_TRUE(reader->select(spec, selected, kPrstDBMode, 0, "asc", "PK", 10, "fb_top"))
        << reported();
    ASSERT_EQ(selected.size(), 1u);
    reads.emplace_back("select", selected[0]);
    spec.setTraverseTag(CDBTagNames::fastSelectPk());
    CDBRecordBatch traversed;
    ASSERT_TRUE(reader->selectTraverse(spec, traversed, "fb_top", kPrstDBMode, 1, "asc", "PK",
                                       CDBRowRange(), 10))
        << reported();
    ASSERT_EQ(traversed.size(), 2u);
    reads.emplace_back("traverse", traversed[0]);
    for (const auto& [how, record] : reads) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(record.isValid());
        EXPECT_EQ(pairsOf(*record), expected);
        EXPECT_EQ(record->tableName(), "fb_top");
        EXPECT_TRUE(record->isLoaded());
        EXPECT_FALSE(record->isModified());
        EXPECT_FALSE(record->isDeleted());
        EXPECT_TRUE(record->refreshable());
        ASSERT_NE(record->foreignKeys(), nullptr);
        EXPECT_EQ(foreignKeyColumns(*record), (std::vector<std::string>{"MIDDLE_REF", "OTHER_REF"}));
        EXPECT_TRUE(record->foreignKeys()->find("OTHER_REF").isStale());
        EXPECT_FALSE(record->foreignKeys()->find("OTHER_REF").record().isValid());
    }
    EXPECT_TRUE(reads[0].second->foreignKeys()->find("MIDDLE_REF").isStale());
    EXPECT_FALSE(traversed[0]->foreignKeys()->find("MIDDLE_REF").isStale());
    EXPECT_EQ(pairsOf(*traversed[1]),
              (Pairs{{"BASE_REF", base}, {"MIDDLE_NAME", "middle"}, {"PK", middle}}));

    // Records of one statement share nothing: a change to one is not in the next.
    (*reads[0].second)["TOP_NAME"] = "changed";
    reads[0].second->foreignKeys()->find("OTHER_REF").setRecord(traversed[1]);
    reads[0].second->foreignKeys()->find("OTHER_REF").setStale(false);
    CDBClonePtr again = byKey(*reader, "fb_top", topKey);
    ASSERT_TRUE(again.isValid());
    EXPECT_EQ(pairsOf(*again), expected);
    EXPECT_TRUE(again->foreignKeys()->find("OTHER_REF").isStale());
    EXPECT_FALSE(again->foreignKeys()->find("OTHER_REF").record().isValid());
}

// A record of the stored table that a test watches go.
class WatchedRecord : public CDBResultClone {
public:
    explicit WatchedRecord(bool& gone) : CDBResultClone("fb_middle", nullptr, nullptr), _gone(gone) {}
    ~WatchedRecord() override { _gone = true; }

private:
    bool& _gone;
};

struct GivenBackCase {
    const char* name;
    void (*change)(CDBResultClone& record, const CDBClonePtr& other);
};

// A pair under a name of the same length that differs in one byte.
void rename(CDBResultClone& record, const std::string& from, const std::string& to) {
    const std::string value = record.get(from);
    record.erase(from);
    record.insert(to, value);
}

// What callers do to a record before its last holder lets go.
const GivenBackCase kGivenBack[] = {
    {"untouched", [](CDBResultClone&, const CDBClonePtr&) {}},
    {"values changed", [](CDBResultClone& r, const CDBClonePtr&) {
         r["TOP_NAME"] = std::string(40, 'x');
         r["PK"] = "";
     }},
    {"pairs added and erased", [](CDBResultClone& r, const CDBClonePtr&) {
         r.insert("TOP_NAME", "second");
         r["EXTRA"] = "1";
         r.erase("OTHER_REF");
     }},
    {"a pair after the last", [](CDBResultClone& r, const CDBClonePtr&) { r["ZZ"] = "1"; }},
    {"the last pair erased", [](CDBResultClone& r, const CDBClonePtr&) { r.erase("TOP_NAME"); }},
    {"every pair erased", [](CDBResultClone& r, const CDBClonePtr&) { r.clear(); }},
    {"a name in another case", [](CDBResultClone& r, const CDBClonePtr&) {
         r.erase("OTHER_REF_CL");
         r["other_ref_cl"] = "x";
     }},
    // Names of two, eight, nine, ten and twelve bytes, each changed in one byte: the first,
    // a middle one or the last.
    {"PK renamed", [](CDBResultClone& r, const CDBClonePtr&) { rename(r, "PK", "PL"); }},
    {"TOP_NAME renamed", [](CDBResultClone& r, const CDBClonePtr&) {
         rename(r, "TOP_NAME", "TOP_NAMF");
     }},
    {"OTHER_REF renamed at its start", [](CDBResultClone& r, const CDBClonePtr&) {
         rename(r, "OTHER_REF", "NTHER_REF");
     }},
    {"OTHER_REF renamed at its end", [](CDBResultClone& r, const CDBClonePtr&) {
         rename(r, "OTHER_REF", "OTHER_REG");
     }},
    {"MIDDLE_REF renamed", [](CDBResultClone& r, const CDBClonePtr&) {
         rename(r, "MIDDLE_REF", "MIDDLE_SEF");
     }},
    {"OTHER_REF_CL renamed", [](CDBResultClone& r, const CDBClonePtr&) {
         rename(r, "OTHER_REF_CL", "OTHER_REF_CM");
     }},
    {"flags and names changed", [](CDBResultClone& r, const CDBClonePtr&) {
         r.markDeleted();
         r.setLoaded(false);
         r.setRefreshable(false);
         r.setTableName("fb_other");
     }},
    {"text form of another map", [](CDBResultClone& r, const CDBClonePtr&) {
         static_cast<CStringMap&>(r) = CStringMap("PK=7;TOP_NAME=t", ";", '\\');
     }},
    {"same names without case", [](CDBResultClone& r, const CDBClonePtr&) {
         CStringMap folded(true);
         for (const auto& [key, value] : r)
             folded.insert(key, value);
         static_cast<CStringMap::Base&>(r) = folded;
     }},
    {"foreign keys resolved", [](CDBResultClone& r, const CDBClonePtr& other) {
         r.foreignKeys()->find("OTHER_REF").setRecord(other);
         r.foreignKeys()->find("OTHER_REF").setStale(false);
         r.foreignKeys()->find("MIDDLE_REF").setStale(false);
     }},
    {"a foreign key removed", [](CDBResultClone& r, const CDBClonePtr& other) {
         r.foreignKeys()->find("OTHER_REF").setRecord(other);
         r.foreignKeys()->remove("MIDDLE_REF");
     }},
    // As many keys as the table has, one under a column the table lacks: before or after the
    // columns that match.
    {"the first foreign key under another column", [](CDBResultClone& r, const CDBClonePtr&) {
         const CDBForeignKeyValue value = r.foreignKeys()->find("MIDDLE_REF");
         r.foreignKeys()->remove("MIDDLE_REF");
         r.foreignKeys()->insert("AIDDLE_REF", value);
     }},
    {"the last foreign key under another column", [](CDBResultClone& r, const CDBClonePtr& other) {
         r.foreignKeys()->find("MIDDLE_REF").setStale(false);
         CDBForeignKeyValue value = r.foreignKeys()->find("OTHER_REF");
         value.setRecord(other);
         r.foreignKeys()->remove("OTHER_REF");
         r.foreignKeys()->insert("OTHER_REG", value);
     }},
};

// A record whose last holder let go may be made again from the next row; whatever was done to
// it, it comes back as a record read for the first time, and the records it held go with it.
TEST_F(CFbFacadeTest, ARecordGivenBackComesBackAsARecordReadForTheFirstTime) {
    const CDBRecordBatch made = storedTop("top");
    ASSERT_EQ(made.size(), 3u);
    const uint32_t key = made[0]->primaryKey();
    const Pairs expected = {{"MIDDLE_REF", std::to_string(made[1]->primaryKey())},
                            {"OTHER_REF", "-1"},
                            {"OTHER_REF_CL", _facade->tableColumns("fb_top").get("OTHER_REF_CL")},
                            {"PK", std::to_string(key)},
                            {"TOP_NAME", "top"}};
    const std::string text = byKey(*_facade, "fb_top", key)->string();

    for (const GivenBackCase& c : kGivenBack) {
        SCOPED_TRACE(c.name);
        CDBClonePtr record = byKey(*_facade, "fb_top", key);
        ASSERT_TRUE(record.isValid());
        bool gone = false;
        c.change(*record, CDBClonePtr(new WatchedRecord(gone)));
        const CDBResultClone* given = record.get();
        record.reset();
        EXPECT_TRUE(gone) << "a record held by a foreign key outlives its holder";

        CDBClonePtr again = byKey(*_facade, "fb_top", key);
        ASSERT_TRUE(again.isValid());
        EXPECT_EQ(again.get(), given) << "the record was not made again";
        EXPECT_EQ(pairsOf(*again), expected);
        EXPECT_EQ(again->string(), text);
        EXPECT_EQ(again->separator(), "\n");
        EXPECT_TRUE(again->key_comp().caseSensitive());
        EXPECT_EQ(again->tableName(), "fb_top");
        EXPECT_TRUE(again->isLoaded());
        EXPECT_FALSE(again->isModified());
        EXPECT_FALSE(again->isDeleted());
        EXPECT_TRUE(again->refreshable());
        EXPECT_EQ(again->refCount(), 1);
        EXPECT_EQ(again->largeBlobs(), nullptr);
        ASSERT_NE(again->foreignKeys(), nullptr);
        EXPECT_EQ(foreignKeyColumns(*again), (std::vector<std::string>{"MIDDLE_REF", "OTHER_REF"}));
        for (const auto& [column, value] : *again->foreignKeys()) {
            EXPECT_TRUE(value.isStale()) << column;
            EXPECT_FALSE(value.record().isValid()) << column;
        }
    }

    // A record still held elsewhere is never made again.
    CDBClonePtr held = byKey(*_facade, "fb_top", key);
    (*held)["TOP_NAME"] = "held";
    CDBClonePtr next = byKey(*_facade, "fb_top", key);
    EXPECT_NE(next.get(), held.get());
    EXPECT_EQ(held->get("TOP_NAME"), "held");
    EXPECT_EQ(pairsOf(*next), expected);
}

// The same for a name of four to seven bytes ("FLAG"), changed at either end.
TEST_F(CFbFacadeTest, ARecordGivenBackWithAShortNameChangedTakesTheRowsNames) {
    CDBClonePtr made = newTypes();
    (*made)["FLAG"] = "1";
    ASSERT_TRUE(_facade->commitClone(made, kPrstDBMode)) << reported();
    const uint32_t key = made->primaryKey();
    const Pairs expected = pairsOf(*byKey(*_facade, "fb_types", key));
    for (const char* name : {"ELAG", "FLAH"}) {
        SCOPED_TRACE(name);
        CDBClonePtr record = byKey(*_facade, "fb_types", key);
        ASSERT_TRUE(record.isValid()) << reported();
        rename(*record, "FLAG", name);
        const CDBResultClone* given = record.get();
        record.reset();
        CDBClonePtr again = byKey(*_facade, "fb_types", key);
        ASSERT_TRUE(again.isValid()) << reported();
        EXPECT_EQ(again.get(), given) << "the record was not made again";
        EXPECT_EQ(pairsOf(*again), expected);
    }
}

struct RowCase {
    const char* name;
    int pk;
    /// The row's values as isql writes them; null for NULL.
    const char* values[8];
    /// What the record reads; null for the column's type tag.
    const char* texts[8];
};

const char* const kTypeColumns[] = {"I", "B", "S", "D", "F", "V", "X", "FLAG"};

/// The isql statements that insert the rows, NULL where a row has no value.
std::string insertScript(const RowCase* first, const RowCase* last) {
    std::string script;
    for (const RowCase* row = first; row != last; ++row) {
        script += "INSERT INTO fb_types (PK, I, B, S, D, F, V, X, FLAG) VALUES (" +
                  std::to_string(row->pk);
        for (const char* value : row->values)
            script += std::string(", ") + (value != nullptr ? value : "NULL");
        script += ");\n";
    }
    return script;
}

const RowCase kRows[] = {
    {"every value", 1,
     {"7", "-9000000000", "3", "0.25", "-1.5", "'full  '", "'a blob'", "1"},
     {"7", "-9000000000", "3", "0.25", "-1.5", "full  ", "a blob", "1"}},
    {"every column null", 2,
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"empty texts and zeros", 3,
     {"0", nullptr, "0", nullptr, nullptr, "''", "''", nullptr},
     {"0", nullptr, "0", nullptr, nullptr, "", "", nullptr}},
    {"longer texts", 4,
     {"-1", "1", nullptr, "1e300", nullptr, "'a much longer text than the one before it'",
      "'a longer blob than before'", "0"},
     {"-1", "1", nullptr, "1e+300", nullptr, "a much longer text than the one before it",
      "a longer blob than before", "0"}},
};

// One record made again from row after row keeps nothing of the row before: a null column
// reads as its type tag after a row that had a value there, and a value after a null.
TEST_F(CFbFacadeTest, ARecordMadeAgainFromAnotherRowKeepsNoValueOfTheRowBefore) {
    const std::string script = insertScript(std::begin(kRows), std::end(kRows));
    _facade->closeDatabase();
    const std::string out = test::isql(_file, script + "COMMIT;");
    EXPECT_EQ(out, "");
    _facade = open();
    const CDBTypeStringMap tags = _facade->tableColumns("fb_types");

    const CDBResultClone* given = nullptr;
    for (const size_t i : {0, 1, 2, 3, 1, 0, 2}) {
        const RowCase& row = kRows[i];
        SCOPED_TRACE(row.name);
        CDBClonePtr record = byKey(*_facade, "fb_types", static_cast<uint32_t>(row.pk));
        ASSERT_TRUE(record.isValid()) << reported();
        if (given != nullptr)
            EXPECT_EQ(record.get(), given) << "the record was not made again";
        Pairs expected = {{"PK", std::to_string(row.pk)}};
        for (size_t c = 0; c < std::size(kTypeColumns); ++c)
            expected.emplace_back(kTypeColumns[c], row.texts[c] != nullptr
                                                       ? std::string(row.texts[c])
                                                       : tags.get(kTypeColumns[c]));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(pairsOf(*record), expected);
        given = record.get();
    }
}

// What a facade keeps of its statements (prepared texts, row layouts, the statement run last,
// records given back) holds for one attachment: after a reconnect a load by key reads the
// row as another process left it, nulls as their type tags, values of every kind as texts.
TEST_F(CFbFacadeTest, ALoadByKeyAfterAReconnectReadsTheRowAsItIsNow) {
    const std::string script = insertScript(kRows, kRows + 2);
    _facade->closeDatabase();
    EXPECT_EQ(test::isql(_file, script + "COMMIT;"), "");
    ASSERT_TRUE(_facade->initDatabase("facade", _folder.path(), 30, false)) << reported();
    const CDBTypeStringMap tags = _facade->tableColumns("fb_types");
    const auto expected = [&](const RowCase& row, int pk) {
        Pairs pairs = {{"PK", std::to_string(pk)}};
        for (size_t c = 0; c < std::size(kTypeColumns); ++c)
            pairs.emplace_back(kTypeColumns[c], row.texts[c] != nullptr
                                                    ? std::string(row.texts[c])
                                                    : tags.get(kTypeColumns[c]));
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    };
    CDBClonePtr before = byKey(*_facade, "fb_types", 1);
    ASSERT_TRUE(before.isValid()) << reported();
    EXPECT_EQ(pairsOf(*before), expected(kRows[0], 1));
    before = CDBClonePtr();

    // Row 1 takes row 2's nulls and row 2 row 1's values, while the facade is closed.
    _facade->closeDatabase();
    EXPECT_EQ(test::isql(_file, "UPDATE fb_types SET PK = 9 WHERE PK = 1;\n"
                                "UPDATE fb_types SET PK = 1 WHERE PK = 2;\n"
                                "UPDATE fb_types SET PK = 2 WHERE PK = 9;\nCOMMIT;"),
              "");
    ASSERT_TRUE(_facade->initDatabase("facade", _folder.path(), 30, false)) << reported();
    for (const auto& [pk, row] : {std::pair{1, kRows[1]}, std::pair{2, kRows[0]}}) {
        SCOPED_TRACE(pk);
        CDBClonePtr record = byKey(*_facade, "fb_types", static_cast<uint32_t>(pk));
        ASSERT_TRUE(record.isValid()) << reported();
        EXPECT_EQ(pairsOf(*record), expected(row, pk));
    }
}

// What a caller sees of a record held once: everything renew and a row's fill set.
std::string describe(const CDBResultClone& record) {
    std::string out = record.tableName() + '|' + record.string() + '|' + record.separator() +
                      '|' + std::to_string(record.escape()) + '|' +
                      std::to_string(record.isLoaded()) + std::to_string(record.isModified()) +
                      std::to_string(record.isDeleted()) + std::to_string(record.refreshable()) +
                      std::to_string(record.key_comp().caseSensitive()) + '|' +
                      std::to_string(record.reservedKey()) + '|' +
                      std::to_string(record.refCount()) + '|' +
                      std::to_string(record.largeBlobs() != nullptr) + '|' +
                      std::to_string(record.session() != nullptr);
    if (record.foreignKeys() == nullptr)
        return out + "|no keys";
    for (const auto& [column, value] : *record.foreignKeys())
        out += '|' + column + std::to_string(value.isStale()) +
               std::to_string(value.record().isValid());
    return out;
}

// What callers leave behind in a record before its last holder lets go.
void spoil(CDBResultClone& record) {
    record.markDeleted();
    record.setLoaded(false);
    record.setRefreshable(false);
    record.reserveKey(5);
    record.setTableName("fb_spoilt");
    static_cast<CStringMap&>(record) = CStringMap("PK=7;EXTRA=x", ";", '\\');
}

struct SpareStep {
    const char* name;
    /// Loads through the test's load, which checks each record it gets.
    void (*run)(const std::function<CDBClonePtr(const std::string&, uint32_t)>& load,
                CFbFacade& facade, uint32_t top, uint32_t types);
};

// Orders of loads and give-backs: the same record again and again, two classes, records held
// while others load, loads that find nothing or are refused, batches, a record taken and given
// back without its row.
const SpareStep kSpareSteps[] = {
    {"one record given back and made again many times",
     [](const auto& load, CFbFacade&, uint32_t, uint32_t types) {
         for (int i = 0; i < 200; ++i)
             spoil(*load("fb_types", types));
     }},
    {"two classes interleaved",
     [](const auto& load, CFbFacade&, uint32_t top, uint32_t types) {
         for (int i = 0; i < 50; ++i) {
             spoil(*load("fb_top", top));
             spoil(*load("fb_types", types));
         }
     }},
    {"two classes held at once, given back in either order or one through the other's key",
     [](const auto& load, CFbFacade&, uint32_t top, uint32_t types) {
         for (int i = 0; i < 30; ++i) {
             CDBClonePtr a = load("fb_top", top);
             CDBClonePtr b = load("fb_types", types);
             spoil(*a);
             spoil(*b);
             // The top record's key holds the other, which goes back within the top's release.
             if (i % 3 == 2)
                 a->foreignKeys()->find("OTHER_REF").setRecord(b);
             if (i % 3 == 0)
                 a.reset();
             b.reset();
         }
     }},
    {"a record still held while the next load runs",
     [](const auto& load, CFbFacade&, uint32_t, uint32_t types) {
         CDBClonePtr held = load("fb_types", types);
         for (int i = 0; i < 10; ++i) {
             CDBClonePtr next = load("fb_types", types);
             EXPECT_NE(next.get(), held.get());
             spoil(*next);
         }
         (*held)["V"] = "held";
         EXPECT_EQ(held->get("V"), "held");
         EXPECT_EQ(held->refCount(), 1);
     }},
    {"a load that finds nothing and one that is refused",
     [](const auto& load, CFbFacade& facade, uint32_t, uint32_t types) {
         spoil(*load("fb_types", types));
         CDBSelectSpec spec;
         spec.setStatement(CDBTagNames::selectWithPrimaryKey());
         for (const char* key : {"999999", "1 OR 1=1"}) {
             spec.setArgument(CDBTagNames::pk(), key);
             CDBRecordBatch none;
             facade.fastSelect(spec, none, kPrstDBMode, 0, 2, "fb_types", 3);
             EXPECT_TRUE(none.empty()) << key;
         }
         spoil(*load("fb_types", types));
     }},
    {"a batch of one and a batch of many given back together",
     [](const auto& load, CFbFacade&, uint32_t top, uint32_t types) {
         for (size_t size : {1u, 2u, 70u, 3u}) {
             std::vector<CDBClonePtr> batch;
             for (size_t i = 0; i < size; ++i)
                 batch.push_back(load(i % 3 == 0 ? "fb_top" : "fb_types", i % 3 == 0 ? top : types));
             for (auto& record : batch)
                 spoil(*record);
         }
     }},
    {"a record taken and given back before its row was read",
     [](const auto& load, CFbFacade&, uint32_t, uint32_t types) {
         CDBClonePtr record = load("fb_types", types);
         auto* prototype = dynamic_cast<CFbTablePrototype*>(record->prototype());
         ASSERT_NE(prototype, nullptr);
         spoil(*record);
         record.reset();
         // As a load whose row fails to convert leaves it: half filled, then let go.
         CDBClonePtr taken(prototype->spare());
         ASSERT_TRUE(taken.isValid());
         (*taken)["V"] = "half";
         taken.reset();
         spoil(*load("fb_types", types));
     }},
};

// Records given back wait on their thread (the last in a slot, the others in lists by
// prototype) to be made again; in any order of loads and give-backs, each load reads as the
// record the facade makes new for the row.
TEST_F(CFbFacadeTest, RecordsGivenBackInAnyOrderReadAsRecordsMadeNew) {
    const uint32_t top = [&] {
        const CDBRecordBatch made = storedTop("top");
        return made.empty() ? 0 : made[0]->primaryKey();
    }();
    ASSERT_NE(top, 0u);
    CDBClonePtr types = newTypes();
    (*types)["V"] = "types";
    (*types)["X"] = "a blob";
    ASSERT_TRUE(_facade->commitClone(types, kPrstDBMode)) << reported();
    const uint32_t typesKey = types->primaryKey();
    types.reset();

    // Made new: no record of these tables was given back yet, and those held are not taken.
    std::map<std::string, std::string> fresh;
    std::vector<CDBClonePtr> held;
    for (int i = 0; i < 3; ++i)
        for (const auto& [table, key] : {std::pair<std::string, uint32_t>{"fb_top", top},
                                         std::pair<std::string, uint32_t>{"fb_types", typesKey}}) {
            held.push_back(byKey(*_facade, table, key));
            ASSERT_TRUE(held.back().isValid()) << reported();
            const std::string text = describe(*held.back());
            EXPECT_EQ(fresh.emplace(table, text).first->second, text) << table;
        }
    EXPECT_NE(fresh["fb_top"].find("|MIDDLE_REF10|OTHER_REF10"), std::string::npos)
        << fresh["fb_top"];
    held.clear();

    const auto load = [&](const std::string& table, uint32_t key) {
        CDBClonePtr record = byKey(*_facade, table, key);
        EXPECT_TRUE(record.isValid()) << reported();
        if (record.isValid()) {
            EXPECT_EQ(describe(*record), fresh[table]) << table;
        }
        return record;
    };
    for (const SpareStep& step : kSpareSteps) {
        SCOPED_TRACE(step.name);
        step.run(load, *_facade, top, typesKey);
    }

    // The record given back last is the one the next load of its class takes.
    CDBClonePtr record = load("fb_types", typesKey);
    const CDBResultClone* const last = record.get();
    spoil(*record);
    record.reset();
    EXPECT_EQ(load("fb_types", typesKey).get(), last);
}

struct ArgumentsCase {
    const char* name;
    Pairs arguments;
};

// The key is found among the spec's arguments wherever it sorts, whatever its case.
const ArgumentsCase kKeyArguments[] = {
    {"the key alone", {{"PK", "KEY"}}},
    {"a name before the key", {{"A", "x"}, {"PK", "KEY"}}},
    {"a name after the key", {{"PK", "KEY"}, {"Z", "x"}}},
    {"the key in lower case", {{"pk", "KEY"}}},
};

TEST_F(CFbFacadeTest, ALoadByKeyTakesTheKeyWhereverItSortsAmongTheArguments) {
    CDBClonePtr made = newTypes();
    (*made)["V"] = "found";
    ASSERT_TRUE(_facade->commitClone(made, kPrstDBMode)) << reported();
    const std::string key = std::to_string(made->primaryKey());
    CDBTagSpecs entry = test::standardEntry(CDBTagNames::selectWithPrimaryKey(), 0, 1);
    ASSERT_TRUE(_facade->openStatement("fb_types", entry));
    for (const ArgumentsCase& c : kKeyArguments) {
        SCOPED_TRACE(c.name);
        CDBSelectSpec spec;
        spec.setStatement(CDBTagNames::selectWithPrimaryKey());
        for (const auto& [name, value] : c.arguments)
            spec.setArgument(name, value == "KEY" ? key : value);
        CDBRecordBatch batch;
        ASSERT_TRUE(_facade->fastSelect(spec, batch, kPrstDBMode, 0, 2, "fb_types", 3))
            << reported();
        ASSERT_EQ(batch.size(), 1u);
        EXPECT_EQ(batch[0]->get("V"), "found");
    }
}

struct TwoArgumentsCase {
    const char* name;
    Pairs arguments;
    /// V "/" I of the rows found, in key order.
    std::vector<std::string> found;
    bool ran = true;
};

// Argument names as the statement names them or in another case, repeated (the first pair
// counts), among other names, absent, and the null marker as a value (it matches no row).
const TwoArgumentsCase kTwoArguments[] = {
    {"as named", {{"V", "b"}, {"I", "2"}}, {"b/2"}},
    {"lower case", {{"v", "b"}, {"i", "2"}}, {"b/2"}},
    {"mixed case", {{"V", "a"}, {"i", "1"}}, {"a/1", "a/1"}},
    {"the first of a repeated name", {{"I", "1"}, {"I", "2"}, {"V", "a"}}, {"a/1", "a/1"}},
    {"an exact name after one of another case", {{"i", "2"}, {"I", "1"}, {"V", "b"}}, {"b/2"}},
    {"among other names",
     {{"A", "x"}, {"I", "1"}, {"J", "y"}, {"U", "z"}, {"V", "a"}, {"W", "w"}},
     {"a/1", "a/1"}},
    {"among more names than a short map holds",
     {{"A", "x"}, {"B", "x"}, {"C", "x"}, {"D", "x"}, {"E", "x"}, {"F", "x"}, {"G", "x"},
      {"i", "2"}, {"v", "a"}},
     {"a/2"}},
    {"no row", {{"V", "b"}, {"I", "1"}}, {}},
    {"a null marker", {{"V", CDBFieldType::dbTypeUnknown()}, {"I", "1"}}, {}},
    {"a name of the same length missing", {{"J", "1"}, {"V", "a"}}, {}, false},
    {"no arguments", {}, {}, false},
};

TEST_F(CFbFacadeTest, ASelectTakesEachArgumentByItsFirstNameInAnyCase) {
    const std::pair<const char*, int> rows[] = {{"a", 1}, {"a", 1}, {"b", 2}, {"a", 2}};
    for (const auto& [v, i] : rows) {
        CDBClonePtr record = newTypes();
        (*record)["V"] = v;
        (*record)["I"] = std::to_string(i);
        ASSERT_TRUE(_facade->commitClone(record, kPrstDBMode)) << reported();
    }
    CDBTagSpecs named("test.by_v_i", 2);
    CDBTagSpec spec;
    spec.setStatement("SELECT * FROM <<TABLE>> WHERE V = ? AND I = ? ORDER BY PK");
    spec.setArgNames("V,I");
    spec.setArgTypes(CDBFieldType::dbTypeString() + "," + CDBFieldType::dbTypeLong());
    spec.setAccessKind(4);
    named.insert("test.by_v_i", spec);
    ASSERT_TRUE(_facade->openStatement("fb_types", named)) << reported();
    for (const TwoArgumentsCase& c : kTwoArguments) {
        SCOPED_TRACE(c.name);
        // A select's arguments compare names without case; a repeated name is a pair of its own.
        CStringMap arguments(true);
        for (const auto& [name, value] : c.arguments)
            arguments.insert(name, value);
        CDBSelectSpec query;
        query.setStatement("test.by_v_i");
        query.setArguments(arguments);
        CDBRecordBatch batch;
        ASSERT_EQ(_facade->fastSelect(query, batch, kPrstDBMode, 0, 10, "fb_types", 2), c.ran);
        const std::string texts = reported();
        std::vector<std::string> found;
        for (const CDBClonePtr& record : batch)
            found.push_back(record->get("V") + "/" + record->get("I"));
        EXPECT_EQ(found, c.found);
        if (!c.ran)
            EXPECT_NE(texts.find("(No value for argument '"), std::string::npos) << texts;
    }
}

struct BlobCase {
    const char* name;
    std::string text;
};

std::string patterned(size_t size) {
    std::string text(size, ' ');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('!' + i % 89);
    return text;
}

// Text blobs come back byte for byte whatever their size (none, within one segment of the
// reads, over several); a record read again takes the columns that lost their values as null
// markers and keeps one pair per column.
TEST_F(CFbFacadeTest, ReadsTextBlobsOfAnySizeAndRereadsColumnsThatLostTheirValues) {
    const BlobCase blobs[] = {{"empty", ""},
                              {"one byte", "x"},
                              {"one segment", patterned(32768)},
                              {"100 KB", patterned(100 * 1024 + 7)}};
    const CDBTypeStringMap tags = _facade->tableColumns("fb_types");
    std::vector<uint32_t> keys;
    for (const BlobCase& blob : blobs) {
        CDBClonePtr record = newTypes();
        (*record)["X"] = blob.text;
        (*record)["V"] = "v";
        (*record)["I"] = "7";
        (*record)["D"] = "0.25";
        ASSERT_TRUE(_facade->commitClone(record, kPrstDBMode)) << blob.name << ": " << reported();
        keys.push_back(record->primaryKey());
    }
    auto reader = open();
    std::vector<CDBClonePtr> read;
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(blobs[i].name);
        read.push_back(byKey(*reader, "fb_types", keys[i]));
        ASSERT_TRUE(read.back().isValid());
        const std::string& got = read.back()->get("X");
        EXPECT_EQ(got.size(), blobs[i].text.size());
        EXPECT_TRUE(got == blobs[i].text);
        EXPECT_EQ(read.back()->get("V"), "v");
        EXPECT_EQ(read.back()->get("S"), tags.get("S"));
    }
    reader.reset();
    const std::string lengths = list("SELECT OCTET_LENGTH(X) AS L FROM fb_types ORDER BY PK");
    for (const char* length : {"L                               0\n", "L                               1\n",
                               "L                               32768\n",
                               "L                               102407\n"})
        EXPECT_NE(lengths.find(length), std::string::npos) << lengths;
    _facade = open();
    reader = open();

    // Another set-up takes the values of I, V and X away.
    {
        auto other = open();
        CDBClonePtr row = byKey(*other, "fb_types", keys.back());
        ASSERT_TRUE(row.isValid());
        for (const char* column : {"I", "V", "X"})
            (*row)[column] = tags.get(column);
        row->setModified(true);
        ASSERT_TRUE(other->commitClone(row, kPrstDBMode)) << reported();
    }
    CDBClonePtr record = read.back();
    const Pairs before = pairsOf(*record);
    (*record)["D"] = "9.5";
    record->setModified(true);
    ASSERT_TRUE(reader->refreshClone(record, kPrstDBMode)) << reported();
    Pairs wanted = before;
    for (auto& [column, value] : wanted)
        if (column == "I" || column == "V" || column == "X")
            value = tags.get(column);
    EXPECT_EQ(pairsOf(*record), wanted);
    EXPECT_FALSE(record->isModified());
    EXPECT_TRUE(record->isLoaded());
    // A text blob whose value came back after a null is read whole again.
    (*record)["X"] = blobs[2].text;
    record->setModified(true);
    ASSERT_TRUE(reader->commitClone(record, kPrstDBMode)) << reported();
    (*record)["X"] = "local";
    ASSERT_TRUE(reader->rollbackClone(record, kPrstDBMode)) << reported();
    EXPECT_TRUE(record->get("X") == blobs[2].text);
    EXPECT_EQ(record->size(), before.size());
    reader.reset();
    const std::string nulls =
        list("SELECT COUNT(*) AS N FROM fb_types WHERE I IS NULL AND V IS NULL");
    EXPECT_NE(nulls.find("N                               1"), std::string::npos) << nulls;
}

// Text blobs written by SQL, whose engine stores an edited text in several segments (the one
// edit over 32 KB), read as another process sees them; a null blob reads as the null marker,
// an empty one as nothing.
TEST_F(CFbFacadeTest, ReadsTextBlobsWrittenInSeveralSegmentsByTheEngine) {
    const std::string host = "option host-name=\"pc-0\"\n";
    const std::string wide(30000, 'z');
    struct Case {
        int key;
        const char* sql;
        std::string text;
    };
    const Case cases[] = {
        {901, "NULL", {}},
        {902, "''", ""},
        {903, "REPLACE(X, 'pc-0', 'pc-17')", "option host-name=\"pc-17\"\n"},
        {904, "REPLACE(X, 'pc-0', LPAD('', 30000, 'z'))", "option host-name=\"" + wide + "\"\n"},
        {905, "REPLACE(REPLACE(X, 'e', 'ee'), 'o', '')", "ptin hst-namee=\"pc-0\"\n"},
    };
    std::string script;
    for (const Case& c : cases) {
        script += "INSERT INTO fb_types (PK, X) VALUES (" + std::to_string(c.key) +
                  ", 'option host-name=\"pc-0\"' || ASCII_CHAR(10));\n";
        script += std::string("UPDATE fb_types SET X = ") + c.sql + " WHERE PK = " +
                  std::to_string(c.key) + ";\n";
    }
    _facade->closeDatabase();
    const std::string written = test::isql(_file, script + "COMMIT;");
    EXPECT_EQ(written.find("Statement failed"), std::string::npos) << written;
    const std::string lengths =
        isqlList(_file, "SELECT OCTET_LENGTH(X) AS L FROM fb_types WHERE PK = 904");
    EXPECT_NE(lengths.find(std::to_string(host.size() - 4 + wide.size())), std::string::npos)
        << lengths;
    _facade = open();
    const std::string nullMarker = _facade->tableColumns("fb_types").get("X");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const CDBClonePtr record = byKey(*_facade, "fb_types", static_cast<uint32_t>(c.key));
        ASSERT_TRUE(record.isValid());
        const std::string& got = record->get("X");
        const std::string& wanted = c.key == 901 ? nullMarker : c.text;
        EXPECT_EQ(got.size(), wanted.size());
        EXPECT_TRUE(got == wanted);
    }
}

// Rows whose columns are not all the table's (a join, an expression) carry their own columns
// only, without foreign keys; of two columns of one name the last gives the value.
TEST_F(CFbFacadeTest, RowsOfOtherColumnsCarryTheirOwnAndTheLastOfOneNameWins) {
    // A middle record first, so that the keys of the joined rows differ.
    CDBClonePtr first = _facade->newRecord(false, "fb_middle", 0);
    ASSERT_TRUE(_facade->commitClone(first, kPrstDBMode)) << reported();
    CDBRecordBatch made;
    ASSERT_TRUE(
        _facade->createTraverse("fb_top", CDBTagNames::fastSelectPk(), made, 1, 2, false));
    (*made[0])["TOP_NAME"] = "top";
    (*made[1])["MIDDLE_NAME"] = "middle";
    ASSERT_TRUE(_facade->commitClone(made[0], kPrstDBMode)) << reported();
    const std::string top = std::to_string(made[0]->primaryKey());
    const std::string middle = std::to_string(made[1]->primaryKey());
    ASSERT_NE(top, middle);
    const CDBTypeStringMap tags = _facade->tableColumns("fb_top");
    struct JoinCase {
        const char* tag;
        const char* sql;
        Pairs pairs;
        std::vector<std::string> foreignKeys;
    };
    const JoinCase cases[] = {
        {"test.joined",
         "SELECT T.TOP_NAME, M.MIDDLE_NAME, T.PK, M.PK AS MPK, CAST(NULL AS INTEGER) AS NOTHING "
         "FROM <<TABLE>> T JOIN fb_middle M ON M.PK = T.MIDDLE_REF",
         {{"MIDDLE_NAME", "middle"},
          {"MPK", middle},
          {"NOTHING", _facade->tableColumns("fb_types").get("I")},
          {"PK", top},
          {"TOP_NAME", "top"}},
         {}},
        {"test.table_shaped", "SELECT T.*, M.PK FROM <<TABLE>> T JOIN fb_middle M ON M.PK = T.MIDDLE_REF",
         {{"MIDDLE_REF", middle},
          {"OTHER_REF", "-1"},
          {"OTHER_REF_CL", tags.get("OTHER_REF_CL")},
          {"PK", middle},
          {"TOP_NAME", "top"}},
         {"MIDDLE_REF", "OTHER_REF"}},
    };
    int32_t seqNr = 10;
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.tag);
        CDBTagSpecs named(c.tag, ++seqNr);
        CDBTagSpec spec;
        spec.setStatement(c.sql);
        spec.setAccessKind(4);
        named.insert(c.tag, spec);
        ASSERT_TRUE(_facade->openStatement("fb_top", named)) << reported();
        CDBSelectSpec query;
        query.setStatement(c.tag);
        CDBRecordBatch rows;
        ASSERT_TRUE(_facade->fastSelect(query, rows, kPrstDBMode, 0, 10, "fb_top", 2))
            << reported();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(pairsOf(*rows[0]), c.pairs);
        EXPECT_EQ(foreignKeyColumns(*rows[0]), c.foreignKeys);
        EXPECT_TRUE(rows[0]->isLoaded());
        EXPECT_FALSE(rows[0]->isModified());
    }
}

// A reference to a record of its own object, new like its owner: written first, its key taken.
// A record that reaches itself is written once.
TEST_F(CFbFacadeTest, ResolvesReferencesToNewRecordsBeforeWritingTheOwner) {
    CDBClonePtr top = _facade->newRecord(false, "fb_top", 0);
    CDBClonePtr other = newTypes();
    (*other)["V"] = "referenced";
    top->foreignKeys()->find("OTHER_REF").setRecord(other);
    top->foreignKeys()->find("MIDDLE_REF").setRecord(top);
    ASSERT_TRUE(_facade->commitClone(top, kPrstDBMode)) << reported();
    EXPECT_FALSE(other->isNew());
    EXPECT_EQ(top->get("OTHER_REF"), std::to_string(other->primaryKey()));
    // The self reference had no key when the record was written; the next commit takes it.
    EXPECT_EQ(top->get("MIDDLE_REF"), "-1");
    ASSERT_TRUE(_facade->commitClone(top, kPrstDBMode)) << reported();
    EXPECT_EQ(top->get("MIDDLE_REF"), std::to_string(top->primaryKey()));
    // A record that holds itself is never released; the test lets go of the loop.
    top->foreignKeys()->find("MIDDLE_REF").setRecord(CDBClonePtr());
    // A transient record is no key to take.
    CDBClonePtr owner = _facade->newRecord(false, "fb_top", 0);
    owner->foreignKeys()->find("OTHER_REF").setRecord(_facade->newRecord(true, "fb_types", 0));
    ASSERT_TRUE(_facade->commitClone(owner, kPrstDBMode)) << reported();
    EXPECT_EQ(owner->get("OTHER_REF"), "-1");
    const std::string listed = list("SELECT V FROM fb_types");
    EXPECT_NE(listed.find("V                               referenced"), std::string::npos)
        << listed;
}

TEST_F(CFbFacadeTest, AFailedCommitOfAnObjectLeavesNoRowOfAnyLevel) {
    CDBRecordBatch made;
    ASSERT_TRUE(_facade->createTraverse("fb_top", CDBTagNames::fastSelectPk(), made, 1, 3, false));
    (*made[2])["BASE_NAME"] = "base";
    (*made[0])["TOP_NAME"] = std::string(65, 't');
    EXPECT_FALSE(_facade->commitClone(made[0], kPrstDBMode));
    EXPECT_NE(reported().find("Cannot write column 'TOP_NAME' of table 'fb_top'."),
              std::string::npos);
    for (const auto& r : made)
        EXPECT_TRUE(r->isNew()) << r->tableName();
    EXPECT_EQ(made[0]->get("MIDDLE_REF"), "-1");
    const std::string listed =
        list("SELECT (SELECT COUNT(*) FROM fb_top) + (SELECT COUNT(*) FROM fb_middle) + "
             "(SELECT COUNT(*) FROM fb_base) AS N FROM RDB$DATABASE");
    EXPECT_NE(listed.find("N                               0"), std::string::npos) << listed;
}

TEST_F(CFbFacadeTest, AFailedWorkRestoresTheReferencesOfARecordItInsertedAndChanged) {
    CDBClonePtr top = _facade->newRecord(false, "fb_top", 0);
    const std::string before = top->get("OTHER_REF");
    _facade->beforeTableWork("fb_top", 0, false);
    ASSERT_TRUE(_facade->commitClone(top, kPrstDBMode)) << reported();
    CDBClonePtr other = newTypes();
    (*other)["V"] = "referenced";
    top->foreignKeys()->find("OTHER_REF").setRecord(other);
    ASSERT_TRUE(_facade->commitClone(top, kPrstDBMode)) << reported();
    EXPECT_EQ(top->get("OTHER_REF"), std::to_string(other->primaryKey()));
    _facade->afterTableFailure("fb_top");
    EXPECT_TRUE(top->isNew());
    EXPECT_TRUE(other->isNew());
    // Not the key of the row that went with the work.
    EXPECT_EQ(top->get("OTHER_REF"), before);
}

TEST_F(CFbFacadeTest, TableWorkWritesInOneTransaction) {
    // Ended by a failure: nothing of it stays.
    _facade->beforeTableWork("fb_types", 0, false);
    CDBClonePtr first = newTypes();
    (*first)["V"] = "first";
    ASSERT_TRUE(_facade->commitClone(first, kPrstDBMode)) << reported();
    EXPECT_TRUE(Probe::inTableWork(*_facade));
    // Reads within the work see its writes.
    EXPECT_TRUE(byKey(*_facade, "fb_types", first->primaryKey()).isValid());
    _facade->afterTableFailure("fb_types");
    EXPECT_FALSE(Probe::inTableWork(*_facade));
    EXPECT_TRUE(first->isNew());

    // A failing commit rolls back what the work wrote before it, and refuses what follows.
    _facade->beforeTableWork("fb_types", 0, false);
    CDBClonePtr second = newTypes();
    ASSERT_TRUE(_facade->commitClone(second, kPrstDBMode));
    CDBClonePtr bad = newTypes();
    (*bad)["S"] = "99999";
    EXPECT_FALSE(_facade->commitClone(bad, kPrstDBMode));
    EXPECT_TRUE(second->isNew());
    CDBClonePtr after = newTypes();
    EXPECT_FALSE(_facade->commitClone(after, kPrstDBMode));
    EXPECT_NE(reported().find("The table work it belongs to has failed."), std::string::npos);
    _facade->signalTable("fb_types", 2);

    // Nested work commits when the outer work ends.
    _facade->beforeTableWork("fb_types", 0, false);
    _facade->beforeTableWork("fb_top", 0, false);
    CDBClonePtr kept = newTypes();
    (*kept)["V"] = "kept";
    ASSERT_TRUE(_facade->commitClone(kept, kPrstDBMode)) << reported();
    _facade->signalTable("fb_top", 2);
    EXPECT_TRUE(Probe::inTableWork(*_facade));
    _facade->signalTable("fb_types", 5);
    _facade->signalTable("fb_types", 2);
    EXPECT_FALSE(Probe::inTableWork(*_facade));
    const std::string listed = list("SELECT V FROM fb_types");
    EXPECT_NE(listed.find("V                               kept"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("first"), std::string::npos) << listed;
}

TEST_F(CFbFacadeTest, ThreadsWorkAtOnceEachOnItsOwnAttachment) {
    constexpr int kThreads = 4;
    constexpr int kRecords = 25;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            CFbFacade facade(&_controller);
            if (!facade.initDatabase("facade", _folder.path(), 30, false)) {
                ++failures;
                return;
            }
            for (int i = 0; i < kRecords; ++i) {
                CDBClonePtr record = facade.newRecord(false, "fb_types", 0);
                (*record)["I"] = std::to_string(t * 1000 + i);
                if (!facade.commitClone(record, kPrstDBMode))
                    ++failures;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    const std::string listed = list("SELECT COUNT(DISTINCT I) AS N, COUNT(DISTINCT PK) AS K "
                                    "FROM fb_types");
    EXPECT_NE(listed.find("N                               100"), std::string::npos) << listed;
    EXPECT_NE(listed.find("K                               100"), std::string::npos) << listed;
}

TEST_F(CFbFacadeTest, RefusesWorkBeforeTheDatabaseIsOpen) {
    CFbFacade closed(&_controller);
    EXPECT_FALSE(Probe::isOpen(closed));
    EXPECT_FALSE(closed.commitClone(CDBClonePtr(), kPrstDBMode));
    EXPECT_NE(reported().find("Cannot use the database. (The database is not open.)"),
              std::string::npos);
    qel::test::expectFailure([&] { closed.newRecord(false, "fb_types", 0); },
                             "Cannot use the database.", "The database is not open.");
    EXPECT_FALSE(closed.initDatabase("../escape", _folder.path(), 30, false));
    EXPECT_NE(reported().find("Cannot use '../escape' as a database name."), std::string::npos);
}

} // namespace
} // namespace qel::host
