// host/db/tests/CFbStatementTest.cpp
#include "host/db/CFbStatement.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbDatabase.h"
#include "host/db/CFbResultSet.h"
#include "host/db/CFbScript.h"
#include "host/db/CFbTransaction.h"
#include "host/db/tests/FbTestSupport.h"
#include "platform/Sanitizers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace qel::host {
namespace {

using test::isqlList;
using test::TempFolder;

// Tests prepared statements against a real database with one column for each supported type.
// Values are bound as text, executed in a write transaction and read back as text in another, or
// listed by isql once the attachment is detached. Further tests cover refused values, nulls, a
// table whose column type changes, and rollback. The last two repeat cursors, transactions and
// whole sessions many times and compare the memory of the process before and after.
const char* kTable = R"sql(
CREATE TABLE t (PK INTEGER NOT NULL CONSTRAINT T_PK PRIMARY KEY, S SMALLINT, I INTEGER, B BIGINT,
  D DOUBLE PRECISION, F FLOAT, V VARCHAR(40), C CHAR(5), X BLOB SUB_TYPE TEXT,
  Y BLOB SUB_TYPE 0, BO BOOLEAN, TS TIMESTAMP, N NUMERIC(9,2));
)sql";

class CFbStatementTest : public ::testing::Test {
protected:
    // The schema and the table, copied from the database made for them in this build.
    void SetUp() override {
        // Builds the database that the tests copy. It is detached before its name is returned, so
        // the file is closed when it is copied.
        const auto make = [](const qel::test::TemporaryFolder& scratch, std::string&) {
            bool created = false;
            auto db = CFbDatabase::open(scratch.path(), "types", created);
            CFbScript::run(*db, kTable, "test table");
            db->detach();
            return CFbDatabase::fileName(scratch.path(), "types");
        };
        // The text passed first contains the table's SQL, so it changes whenever the table
        // definition does. An empty result means the copy worked.
        const std::string failure = qel::test::copyDatabaseTemplate(
            std::string("schema and statement types table\n") + kTable, make,
            CFbDatabase::fileName(_folder.path(), "types"));
        ASSERT_EQ(failure, "");
        bool created = false;
        _db = CFbDatabase::open(_folder.path(), "types", created);
        // If the file were not found under this name, open() would make a new database without the
        // table t, and later failures would be hard to place.
        ASSERT_FALSE(created);
    }

    // Inserts the value into the column of a new row and reads it back in another
    // transaction; the row's key is returned through `key`.
    std::string roundTrip(const std::string& column, const std::string& value) {
        // Raised before use, so each call writes a row of its own and the first key is 1.
        // Afterwards _key names the row written last, which the cursor memory test relies on.
        ++_key;
        {
            auto write = _db->begin(CFbAttachment::Access::Write);
            auto insert = _db->prepare(*write, "INSERT INTO t (PK, " + column + ") VALUES (?, ?)",
                                       "insert");
            insert->bind(0, std::to_string(_key), *write);
            insert->bind(1, value, *write);
            insert->execute(*write);
            // The commit has to come before the read transaction begins, or the new row would not
            // be visible there.
            write->commit();
        }
        auto read = _db->begin(CFbAttachment::Access::Read);
        auto select = _db->prepare(*read, "SELECT " + column + " FROM t WHERE PK = ?", "select");
        select->bind(0, std::to_string(_key), *read);
        auto rows = select->open(*read);
        EXPECT_TRUE(rows->fetch());
        EXPECT_FALSE(select->output().isNull(0));
        std::string text = select->output().text(0, *_db, *read);
        // Read into a string that held another text, the value replaces it whole.
        std::string reused(300, '#');
        select->output().text(0, reused, *_db, *read);
        EXPECT_TRUE(reused == text) << column << ": " << reused.size() << " bytes";
        // PK is the primary key, so there can be no second row.
        EXPECT_FALSE(rows->fetch());
        return text;
    }

    TempFolder _folder;
    std::unique_ptr<CFbAttachment> _db;
    int _key = 0;
};

// The value read back is kept apart from the one bound because some types give an equal value in
// another spelling.
struct RoundTrip {
    const char* column;
    std::string in;
    std::string out;
};

// N has two decimals, so 7 comes back as 7.00, and C is five characters wide, so ab comes back
// with three blanks. Texts with a zero byte are built with an explicit length, such as 8 for nul,
// the zero byte and byte; without it they would end at the zero.
const RoundTrip kRoundTrips[] = {
    {"S", "-32768", "-32768"},
    {"S", "32767", "32767"},
    {"S", "0", "0"},
    {"I", "-2147483648", "-2147483648"},
    {"I", "2147483647", "2147483647"},
    {"B", "-9223372036854775808", "-9223372036854775808"},
    {"B", "9223372036854775807", "9223372036854775807"},
    {"B", "4294967295", "4294967295"},
    // Key-like texts of up to nine digits, the longest and one longer.
    {"I", "7", "7"},
    {"I", "999999999", "999999999"},
    {"I", "1000000000", "1000000000"},
    {"B", "123456789", "123456789"},
    {"B", "1234567890", "1234567890"},
    {"I", "0", "0"},
    {"N", "7", "7.00"},
    {"D", "0.500000", "0.5"},
    {"D", "-1e300", "-1e+300"},
    {"D", "1.7976931348623157e308", "1.7976931348623157e+308"},
    {"F", "0.25", "0.25"},
    {"F", "3.4028235e38", "3.4028235e+38"},
    {"V", "it's -- ; \"x\" ' OR '1'='1", "it's -- ; \"x\" ' OR '1'='1"},
    {"V", std::string(40, 'v'), std::string(40, 'v')},
    {"V", "", ""},
    {"V", std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
    {"C", "ab", "ab   "},
    {"X", std::string(100000, 'x') + "'; DROP TABLE t; --", std::string(100000, 'x') + "'; DROP TABLE t; --"},
    {"Y", std::string("\x00\x01\xff", 3), std::string("\x00\x01\xff", 3)},
    {"BO", "1", "1"},
    {"BO", "TRUE", "1"},
    {"BO", "false", "0"},
    {"TS", "2024-01-02 03:04:05", "02-JAN-2024 3:04:05.0000"},
    {"N", "12.34", "12.34"},
};

TEST_F(CFbStatementTest, ValuesOfEveryTypeComeBackAsTheyWent) {
    for (const auto& c : kRoundTrips)
        EXPECT_EQ(roundTrip(c.column, c.in), c.out) << c.column << " " << c.in.substr(0, 40);
}

struct Refusal {
    const char* column;
    std::string in;
};

// Many entries lie just past a limit: 32768 is one above the largest SMALLINT, 41 characters are
// one too many for V, and 1e39 fits a double but not a FLOAT. Others are numbers in a spelling
// that is not accepted, such as a leading zero, a plus sign or a blank at either end.
const Refusal kRefusals[] = {
    {"S", "32768"},      {"S", "-32769"},   {"S", "012"},   {"S", " 1"},
    {"S", "1 "},         {"S", "+1"},       {"S", "1x"},    {"S", "0x10"},
    {"I", "2147483648"}, {"I", "-2147483649"}, {"I", ""},   {"I", "-"},
    {"B", "9223372036854775808"}, {"B", "18446744073709551615"},
    {"D", "nan"},        {"D", "inf"},      {"D", "1e400"}, {"D", "1,5"},
    {"F", "1e39"},       {"V", std::string(41, 'v')},      {"C", "abcdef"},
    {"BO", "2"},         {"BO", "yes"},
    {"I", "00"},         {"I", "007"},      {"B", "012345678"}, {"I", "12345678x"},
    {"I", "1234 5678"},  {"I", "9999999999"}, {"B", "99999999999999999999"},
};

TEST_F(CFbStatementTest, RefusesTextsThatAreNoValueOfTheTypeWithoutQuotingThem) {
    auto write = _db->begin(CFbAttachment::Access::Write);
    for (const auto& c : kRefusals) {
        // Prepared anew for each case, so no refused bind can affect the next one. Nothing is
        // executed, which is why the fixed key 1 can be used throughout.
        auto insert = _db->prepare(*write, std::string("INSERT INTO t (PK, ") + c.column +
                                                ") VALUES (1, ?)",
                                   "insert");
        // The expected reason is the same fixed sentence for every type and does not contain the
        // value. Arguments are counted from 1 in the message but from 0 in bind().
        const CException e = qel::test::expectFailure(
            [&] { insert->bind(0, c.in, *write); },
            "Cannot bind argument 1 of statement 'insert'.",
            "The value does not fit the argument's type.");
        EXPECT_EQ(e.className(), "qel::host::CFbStatement*") << c.column << " " << c.in;
    }
}

TEST_F(CFbStatementTest, AValueBoundAfterANullIsNoLongerNull) {
    {
        auto write = _db->begin(CFbAttachment::Access::Write);
        auto insert = _db->prepare(*write, "INSERT INTO t (PK, I, B) VALUES (?, ?, ?)", "insert");
        insert->bind(0, "1", *write);
        // Both arguments are first set to null and then bound again at the same positions. An
        // INTEGER and a BIGINT column are used, so two widths are covered.
        insert->bindNull(1);
        insert->bindNull(2);
        insert->bind(1, "5", *write);
        insert->bind(2, "6", *write);
        insert->execute(*write);
        write->commit();
    }
    const std::string file = _db->path();
    _db->detach();
    const std::string listed = isqlList(file, "SELECT I, B FROM t WHERE PK = 1");
    // The listing pads the column name before the value, so the blanks belong to the searched
    // text.
    EXPECT_NE(listed.find("I                               5"), std::string::npos) << listed;
    EXPECT_NE(listed.find("B                               6"), std::string::npos) << listed;
}

TEST_F(CFbStatementTest, EngineConversionFailuresDoNotQuoteTheValue) {
    auto write = _db->begin(CFbAttachment::Access::Write);
    auto insert = _db->prepare(*write, "INSERT INTO t (PK, TS) VALUES (1, ?)", "insert");
    // The bind succeeds: a text for a TIMESTAMP is not checked here, and it is the engine that
    // refuses it in execute(). That makes this a different path from the refusals in bind().
    insert->bind(0, "secret-text", *write);
    try {
        insert->execute(*write);
        // Without this line the test would pass if execute() did not throw at all.
        ADD_FAILURE() << "the engine took a text that is no time";
    } catch (CException& e) {
        EXPECT_EQ(e.message().text(), "Cannot execute statement 'insert'.");
        // Only the absence of the value is checked, since the rest of the reason is the engine's
        // own wording.
        EXPECT_EQ(e.reason().text().find("secret"), std::string::npos) << e.reason().text();
    }
}

TEST_F(CFbStatementTest, NullsAndRowsAreSeenByAnotherProcessAfterDetaching) {
    {
        auto write = _db->begin(CFbAttachment::Access::Write);
        auto insert = _db->prepare(*write, "INSERT INTO t (PK, I, V) VALUES (?, ?, ?)", "insert");
        insert->bind(0, "7", *write);
        // The null goes between two bound values, so the listing also shows that its neighbours
        // kept theirs.
        insert->bindNull(1);
        insert->bind(2, "it's; --", *write);
        insert->execute(*write);
        // The count is available as soon as the statement has run, before the commit.
        EXPECT_EQ(insert->affected(), 1u);
        write->commit();
        auto read = _db->begin(CFbAttachment::Access::Read);
        auto select = _db->prepare(*read, "SELECT I, V FROM t WHERE PK = 7", "select");
        auto rows = select->open(*read);
        ASSERT_TRUE(rows->fetch());
        EXPECT_TRUE(select->output().isNull(0));
        // Output columns are counted from 0, so 1 is V, the second column selected.
        EXPECT_EQ(select->output().column(1).name, "V");
    }
    // The block above has ended the cursor, the statements and both transactions, so none of them
    // is left when the attachment is detached.
    const std::string file = _db->path();
    _db->detach();
    const std::string listed = isqlList(file, "SELECT PK, I, V FROM t");
    EXPECT_NE(listed.find("PK                              7"), std::string::npos) << listed;
    EXPECT_NE(listed.find("I                               <null>"), std::string::npos) << listed;
    EXPECT_NE(listed.find("V                               it's; --"), std::string::npos) << listed;
}

// One column type and its value, then the type and value that take their place. The text read back
// must equal the text bound, so the values are chosen in the spelling in which they are returned.
struct RetypeCase {
    const char* before;
    const char* beforeValue;
    const char* after;
    const char* afterValue;
};

// A column of a table made again with another type: the texts bound and read back.
const RetypeCase kRetypes[] = {
    {"INTEGER", "7", "VARCHAR(20)", "seven"},
    {"VARCHAR(20)", "seven", "BIGINT", "-9000000000"},
    {"SMALLINT", "-3", "DOUBLE PRECISION", "0.5"},
    {"BIGINT", "9223372036854775807", "SMALLINT", "-32768"},
};

// A message is laid out for its statement: the same text prepared again after its table
// changed reads the columns by their new types.
TEST_F(CFbStatementTest, TheSameTextPreparedAfterTheTableChangedReadsTheNewTypes) {
    // Creates r with the given type, writes one row, reads it back and drops the table again. The
    // INSERT and SELECT texts are identical on every call, so only the table behind them differs.
    const auto readBack = [&](const char* type, const char* value) {
        CFbScript::run(*_db,
                       std::string("CREATE TABLE r (PK INTEGER NOT NULL PRIMARY KEY, C ") +
                           type + ");",
                       "retyped table");
        {
            auto write = _db->begin(CFbAttachment::Access::Write);
            auto insert = _db->prepare(*write, "INSERT INTO r (PK, C) VALUES (1, ?)", "insert");
            insert->bind(0, value, *write);
            insert->execute(*write);
            write->commit();
        }
        auto read = _db->begin(CFbAttachment::Access::Read);
        auto select = _db->prepare(*read, "SELECT C FROM r WHERE PK = ?", "select");
        select->bind(0, "1", *read);
        std::string text;
        {
            // The inner block ends the cursor before its statement is released below.
            CFbResultSet rows = select->rows(*read);
            EXPECT_TRUE(rows.fetch());
            text = select->output().text(0, *_db, *read);
        }
        // The statement and its transaction have to end before the DROP, because the engine can
        // refuse to drop a table that is still in use.
        select.reset();
        read->commit();
        CFbScript::run(*_db, "DROP TABLE r;", "retyped table");
        return text;
    };
    for (const RetypeCase& c : kRetypes) {
        SCOPED_TRACE(std::string(c.before) + " then " + c.after);
        // In the first case r is made with an INTEGER column and gives 7; the next line makes it
        // again with VARCHAR(20) and has to give seven. A layout kept from the first call would
        // read the second value wrongly.
        EXPECT_EQ(readBack(c.before, c.beforeValue), c.beforeValue);
        EXPECT_EQ(readBack(c.after, c.afterValue), c.afterValue);
    }
}

TEST_F(CFbStatementTest, AFailedTransactionLeavesNoRow) {
    {
        auto write = _db->begin(CFbAttachment::Access::Write);
        // The key is bound once and the insert executed twice: the first run succeeds and the
        // second violates T_PK.
        auto insert = _db->prepare(*write, "INSERT INTO t (PK) VALUES (?)", "insert");
        insert->bind(0, "1", *write);
        insert->execute(*write);
        // The engine names the key value too; that part stays out of the reason.
        qel::test::expectFailure([&] { insert->execute(*write); },
                                 "Cannot execute statement 'insert'.",
                                 "violation of PRIMARY or UNIQUE KEY constraint \"T_PK\" on "
                                 "table \"T\"");
    }
    const std::string file = _db->path();
    _db->detach();
    const std::string listed = isqlList(file, "SELECT COUNT(*) AS N FROM t");
    // Zero rows, although the first insert succeeded: the write transaction was never committed,
    // and leaving its block discarded all its work.
    EXPECT_NE(listed.find("N                               0"), std::string::npos) << listed;
}

/// The resident memory of this process in kB, from its status file.
long residentKB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    // In a line such as VmRSS: 1234 kB, substr(6) drops the label with its colon; stol then skips
    // the blanks and stops before the unit, giving 1234.
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// A host reads and writes through cursors, blobs and transactions for as long as it runs: those
// that ended give their memory back, however many there were. Each of these rounds opens a
// cursor, reads a blob and ends a transaction, and one in ten writes a blob in a transaction of
// its own; 20,000 of them kept 4.3 MB while ended interfaces stayed behind.
TEST_F(CFbStatementTest, EndedCursorsBlobsAndTransactionsLeaveNoMemoryBehind) {
#if defined(QEL_ASAN_BUILD)
    GTEST_SKIP() << "The sanitizer keeps freed memory aside, so the process grows anyway.";
#endif
    const std::string text(100, 'x');
    // Leaves a committed row under _key, whose blob every round below reads.
    ASSERT_EQ(roundTrip("X", text), text);
    // This transaction serves only to prepare the two statements. They stay usable after its
    // rollback, since each later call is given the transaction it is to run in.
    auto prepared = _db->begin(CFbAttachment::Access::Write);
    auto select = _db->prepare(*prepared, "SELECT X FROM t WHERE PK = ?", "select");
    auto insert = _db->prepare(*prepared, "INSERT INTO t (PK, X) VALUES (?, ?)", "insert");
    prepared->rollback();
    // A failed ASSERT in here returns from the lambda only, so it ends the rounds and not the
    // test.
    const auto rounds = [&](int count) {
        for (int i = 0; i < count; ++i) {
            auto read = _db->begin(CFbAttachment::Access::Read);
            select->bind(0, std::to_string(_key), *read);
            auto rows = select->open(*read);
            ASSERT_TRUE(rows->fetch());
            ASSERT_EQ(select->output().text(0, *_db, *read), text);
            // The cursor is closed before the transaction it was opened in ends.
            rows->close();
            read->commit();
            // A write transaction costs the engine a forced write of its header page.
            if (i % 10 != 0)
                continue;
            auto write = _db->begin(CFbAttachment::Access::Write);
            // The same key can be used every time because each of these transactions is rolled
            // back.
            insert->bind(0, std::to_string(_key + 1), *write);
            insert->bind(1, text, *write);
            insert->execute(*write);
            write->rollback();
        }
    };
    // A first run lets caches and pools reach their working size, so that their growth is not
    // counted as memory left behind.
    rounds(2000);
    const long before = residentKB();
    rounds(20000);
    // The limit comes to about 100 bytes a round, while the 4.3 MB named above were about 215, so
    // a loss of that size would fail.
    EXPECT_LT(residentKB() - before, 2048) << "kB more after 20,000 rounds";
}

// A console session attaches, prepares the statements of the records it applies, and ends:
// what its statements and attachment took goes back, however many sessions there were. These
// sessions prepare twenty statements each on an attachment of their own; 400 of them kept
// 40 MB while ended statements stayed behind in the engine.
TEST_F(CFbStatementTest, EndedStatementsAndAttachmentsLeaveNoMemoryBehind) {
#if defined(QEL_ASAN_BUILD)
    GTEST_SKIP() << "The sanitizer keeps freed memory aside, so the process grows anyway.";
#endif
    const std::string file = _db->path();
    const auto sessions = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // The fixture's own attachment stays open meanwhile, so each session is a second
            // attachment to a database in use.
            auto session = CFbAttachment::attach(file);
            auto read = session->begin(CFbAttachment::Access::Read);
            std::vector<std::unique_ptr<CFbStatement>> prepared;
            // The number in the condition makes the twenty texts of a session differ, so each
            // prepare is for another statement.
            for (int s = 0; s < 20; ++s)
                prepared.push_back(session->prepare(
                    *read, "SELECT PK, S, I, B, D, F, V, C, X, Y, BO, TS, N FROM t WHERE PK = ? AND I <> " +
                               std::to_string(s),
                    "select"));
            // Statements go first, then the transaction, then the attachment, so nothing is
            // released after what it depends on.
            prepared.clear();
            read->commit();
            session->detach();
        }
    };
    sessions(50);
    const long before = residentKB();
    sessions(400);
    // This allows about 5 kB a session, or 8,000 statements in all; the 40 MB named above were
    // about 100 kB a session.
    EXPECT_LT(residentKB() - before, 2048) << "kB more after 400 sessions";
}

} // namespace
} // namespace qel::host
