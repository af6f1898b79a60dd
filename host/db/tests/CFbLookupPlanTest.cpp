// host/db/tests/CFbLookupPlanTest.cpp
// The shipped look-up statements on the shipped schema: no look-up walks a whole index or
// table, so that its cost does not grow with the table.
#include "class_a/oodb_persistence/CDBTableGroupSpec.h"
#include "class_a/prst_generic/CPrstSchemas.h"
#include "host/db/CFbCatalogues.h"
#include "host/db/CFbResultSet.h"
#include "host/db/CFbSchema.h"
#include "host/db/CFbStatement.h"
#include "host/db/CFbTransaction.h"
#include "host/db/tests/FbTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace qel::host::test {
namespace {

using Record = std::map<std::string, std::string>;

std::vector<Record> catalogueRecords(const std::string& file) {
    std::string text;
    for (const auto& [name, body] : CFbCatalogues::scripts())
        if (name == file)
            text = body;
    EXPECT_FALSE(text.empty()) << file;
    std::vector<Record> records;
    Record record;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) {
            if (!record.empty())
                records.push_back(record);
            record.clear();
            continue;
        }
        if (line[0] == '#')
            continue;
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            record[line.substr(0, eq)] = line.substr(eq + 1);
    }
    if (!record.empty())
        records.push_back(record);
    return records;
}

/// Every table of the schema, both families of the per-family ones.
std::vector<std::string> schemaTables() {
    std::vector<std::string> names;
    for (const CPrstTableSchema& table : CPrstSchemas::tables()) {
        if (!table.perFamily()) {
            names.push_back(table.name());
            continue;
        }
        for (const std::string& family : CPrstSchemas::families())
            names.push_back(table.name(family));
    }
    return names;
}

struct Lookup {
    std::string name;
    std::string table;
    std::string sql;
};

/// The catalogue's statements that select with a condition, once per table of their group.
std::vector<Lookup> lookups() {
    std::map<std::string, CDBTableGroupSpec> groups;
    for (const Record& record : catalogueRecords("sql_table_groups.spec")) {
        if (record.count("group") == 0)
            continue;
        CDBTableGroupSpec group;
        group.setTables(record.at("tables"));
        groups[record.at("group")] = group;
    }
    const std::vector<std::string> tables = schemaTables();
    std::vector<Lookup> found;
    for (const Record& record : catalogueRecords("sql_statements.spec")) {
        if (record.count("statement") == 0 || record.count("group") == 0)
            continue;
        const std::string& sql = record.at("statement");
        if (sql.rfind("SELECT", 0) != 0 || sql.find(" WHERE ") == std::string::npos)
            continue;
        const auto group = groups.find(record.at("group"));
        EXPECT_NE(group, groups.end()) << record.at("name");
        if (group == groups.end())
            continue;
        for (const std::string& table : tables) {
            if (!group->second.contains(table))
                continue;
            std::string text = std::regex_replace(sql, std::regex("<<TABLE>>"), table);
            text = std::regex_replace(text, std::regex("<<DOMAIN_ID>>"), "I.DOMAIN_ID = ?");
            found.push_back({record.at("name"), table, text});
        }
    }
    return found;
}

const char* const kNotLookups[] = {
    // Definition tables read while definitions load: their keys are text blobs, which no
    // index holds, and they keep a few hundred rows.
    "option.tagpath", "option.tagpath_vid", "vclass.vid",
    // Listings: every pool or policy of the caller's domains, every membership of a domain.
    "pool.dom", "policy.dom", "domain_memberships.domainid",
    // Pools by relay address: a pass over the pools.
    "apool4.dom_relay", "apool6.dom_relay", "npool4.dom_relay", "npool6.dom_relay",
    // Whether an address pool's range holds an address: a pass over the ranges' narrow rows,
    // no index ordering ranges by both ends.
    "apool4.lq_dom_holds", "apool6.lq_dom_holds",
    // Every range of the address pools, read now and then into the lease queries' index.
    "apool4.lq_dom_ranges", "apool6.lq_dom_ranges",
    // Where a copy's run ends: a walk of the key index from a key, as long as the run (its
    // fetches are counted below on tables of two sizes).
    "generic.pk_after_rows"};

bool notLookup(const std::string& name) {
    for (const char* exempt : kNotLookups)
        if (name == exempt)
            return true;
    return false;
}

/// A database of the shipped schema with `rows` rows in every table.
std::unique_ptr<CFbAttachment> databaseWithRows(const std::string& folder, int rows) {
    bool created = false;
    auto db = CFbDatabase::open(folder, "plans", created);
    if (rows == 0)
        return db;
    auto transaction = db->begin(CFbAttachment::Access::Write);
    for (const std::string& table : schemaTables())
        db->execute(*transaction, "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " +
                                      std::to_string(rows) + ") DO BEGIN INSERT INTO " + table +
                                      " (PK) VALUES (:I); I = I + 1; END END");
    transaction->commit();
    return db;
}

// A session prepares each statement once and keeps its plan while the table grows, so the
// plan chosen over empty tables (a server's first start) must hold for full ones too.
void expectNoLookupScansOrWalksTheKeyIndex(int rows) {
    TempFolder folder;
    std::unique_ptr<CFbAttachment> db;
    try {
        db = databaseWithRows(folder.path(), rows);
    } catch (CException& e) {
        FAIL() << e.text();
    }
    auto transaction = db->begin(CFbAttachment::Access::Read);
    const std::vector<Lookup> all = lookups();
    ASSERT_GT(all.size(), 200u);
    for (const Lookup& lookup : all) {
        const bool holds =
            lookup.name == "apool4.lq_dom_holds" || lookup.name == "apool6.lq_dom_holds";
        if (notLookup(lookup.name) && !holds)
            continue;
        std::string plan;
        try {
            plan = db->prepare(*transaction, lookup.sql, lookup.name)->plan();
        } catch (CException& e) {
            // A group's statement is prepared only for the tables that have its columns.
            if (e.text().find("Column unknown") == std::string::npos)
                ADD_FAILURE() << lookup.name << " on " << lookup.table << ": " << e.text();
            continue;
        }
        if (holds) {
            // A pass over the ranges, but the pools of a range that holds the address found by
            // the range: never every pool, whose rows are wide and as many as the ranges.
            EXPECT_EQ(plan.find("(T NATURAL)"), std::string::npos)
                << lookup.name << " on " << lookup.table << " (" << rows << " rows): " << plan;
            EXPECT_NE(plan.find(CFbSchema::upper(lookup.table + "_rangepk")), std::string::npos)
                << lookup.name << " on " << lookup.table << " (" << rows << " rows): " << plan;
            continue;
        }
        EXPECT_EQ(plan.find("NATURAL"), std::string::npos)
            << lookup.name << " on " << lookup.table << " (" << rows << " rows): " << plan;
        EXPECT_EQ(plan.find("ORDER RDB$PRIMARY"), std::string::npos)
            << lookup.name << " on " << lookup.table << " (" << rows << " rows): " << plan;
    }
}

TEST(CFbLookupPlan, NoLookupScansATableOrWalksTheKeyIndex) {
    expectNoLookupScansOrWalksTheKeyIndex(2000);
}

TEST(CFbLookupPlan, NoLookupPreparedOnEmptyTablesWalksTheKeyIndex) {
    expectNoLookupScansOrWalksTheKeyIndex(0);
}

/// The statement's text from the catalogue, its marks replaced by the values in order.
std::string withValues(const std::string& name, const std::string& table,
                       const std::vector<std::string>& values) {
    for (const Record& record : catalogueRecords("sql_statements.spec")) {
        if (record.count("name") == 0 || record.at("name") != name)
            continue;
        std::string text = std::regex_replace(record.at("statement"), std::regex("<<TABLE>>"),
                                              table);
        // The caller's domain, Administrators, as the statement generator writes it.
        text = std::regex_replace(text, std::regex("<<DOMAIN_ID>>"),
                                  "(I.DOMAIN_ID = 0 AND I.SRC_TABLE = '0_" + table + "')");
        size_t at = 0;
        for (const std::string& value : values) {
            at = text.find('?', at);
            EXPECT_NE(at, std::string::npos) << name;
            if (at == std::string::npos)
                break;
            text.replace(at, 1, value);
            at += value.size();
        }
        EXPECT_EQ(text.find('?', at), std::string::npos) << name;
        return text;
    }
    ADD_FAILURE() << "no statement " << name;
    return std::string();
}

/// Page fetches of the query's second run (the first also reads metadata), as isql counts them.
int64_t fetches(const std::string& database, const std::string& query) {
    const std::string out = isql(database, "SET STATS ON;\n" + query + ";\n" + query + ";");
    const std::regex counted("Fetches = ([0-9]+)");
    std::vector<int64_t> counts;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), counted);
         it != std::sregex_iterator(); ++it)
        counts.push_back(std::stoll((*it)[1]));
    EXPECT_GE(counts.size(), 2u) << out;
    return counts.size() >= 2 ? counts.back() : -1;
}

/// A database whose bindings and link rows number `rows`, shaped as a server writes them:
/// every binding its own address, client id, transaction id and object id, eight pools, a
/// lease end each second, membership of Administrators; every binding its memberships record
/// and two link rows.
/// Key/values of one class as many as the bindings, their empty subclass stored absent or empty
/// by turns.
std::string databaseOfSize(const std::string& folder, int rows) {
    bool created = false;
    auto db = CFbDatabase::open(folder, "size", created);
    auto transaction = db->begin(CFbAttachment::Access::Write);
    db->execute(*transaction,
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " +
                    std::to_string(rows) +
                    ") DO BEGIN "
                    "INSERT INTO dhcp_abindings4 (PK, OID, IPADDR, CLIENT_ID, TID, TID_TYPE, "
                    "POOL_OID, LEASE_EXPIRE, IATYPE, IAID) VALUES (:I, :I + 1000, "
                    "'10.' || BIN_SHR(:I, 16) || '.' || BIN_AND(BIN_SHR(:I, 8), 255) || '.' || "
                    "BIN_AND(:I, 255), '01' || LPAD(:I, 12, '0'), 'tid-' || :I, 1, "
                    "MOD(:I, 8) + 1, 1800000000 + :I, 255, 0); "
                    "INSERT INTO qel_domain_mships (PK) VALUES (:I); "
                    "INSERT INTO qel_domain_id (PK, DOMAIN_ID, SRC_PK, SRC_TABLE, DOMAIN_TYPE) "
                    "VALUES (:I, 0, :I, '0_dhcp_abindings4', 1); "
                    "INSERT INTO qel_domain_mships_links (PK, SRC_ATTR_REF, SRC_ATTR_NAME, "
                    "DEST_ATTR_REF) VALUES (2 * :I, :I, 'DOM_LIST', :I); "
                    "INSERT INTO qel_domain_mships_links (PK, SRC_ATTR_REF, SRC_ATTR_NAME, "
                    "DEST_ATTR_REF) VALUES (2 * :I + 1, :I, 'DOM_LIST', :I + 1); "
                    "INSERT INTO qel_keyvalues (PK, OID, KCLASS, SUBCLASS, KKEY, ENABLED) "
                    "VALUES (:I, :I + 1000, 'bench', IIF(MOD(:I, 2) = 0, NULL, ''), 'k' || :I, 1); "
                    "I = I + 1; END END");
    transaction->commit();
    db->detach();
    return CFbDatabase::fileName(folder, "size");
}

struct SizedLookup {
    const char* name;
    const char* table;
    std::vector<std::string> values;
};

TEST(CFbLookupPlan, ALookupsPageFetchesDoNotGrowWithItsTable) {
    const std::vector<SizedLookup> cases = {
        {"binding.addr", "dhcp_abindings4", {"'10.0.3.7'"}},
        {"binding4.bid", "dhcp_abindings4", {"'01000000000775'"}},
        {"binding4.dom_bid", "dhcp_abindings4", {"'01000000000775'"}},
        {"binding.dom_addr", "dhcp_abindings4", {"'10.0.3.7'"}},
        {"binding.tid", "dhcp_abindings4", {"'tid-775'", "1"}},
        {"generic.oid", "dhcp_abindings4", {"1775"}},
        {"binding.pool_oid_with_oid_paging", "dhcp_abindings4", {"3", "1775"}},
        {"binding.expired", "dhcp_abindings4", {"1800000770", "1800000780"}},
        {"binding.range", "dhcp_abindings4", {"'10.0.3.7'", "'10.0.3.9'"}},
        {"link2many.src.ref_name", "qel_domain_mships_links", {"'DOM_LIST'", "775"}},
        // One owner, and a page of them.
        {"domain_memberships.pk_range_links", "qel_domain_mships",
         {"'DOM_LIST'", "775", "775", "775", "775", "775"}},
        {"domain_memberships.pk_range_links", "qel_domain_mships",
         {"'DOM_LIST'", "751", "800", "751", "751", "800"}},
        {"domainid.pk_range_types", "qel_domain_id", {"0", "775", "1", "775", "775", "775"}},
        {"domainid.pk_range_types", "qel_domain_id", {"0", "751", "1", "751", "751", "800"}},
        // One key among every key of its class, its empty subclass asked empty or absent.
        {"keyvalue.class_subclass_key", "qel_keyvalues",
         {"'bench'", "''", "'k775'"}},
        {"keyvalue.class_subclass_key", "qel_keyvalues",
         {"'bench'", "NULL", "'k776'"}},
        {"keyvalue.class_subclass_key_enabled", "qel_keyvalues",
         {"'bench'", "''", "'k776'"}},
        // A run of a copy: the thousandth key after a key.
        {"generic.pk_after_rows", "dhcp_abindings4", {"0", "1000", "1000"}},
    };
    TempFolder small;
    TempFolder large;
    const std::string smallDb = databaseOfSize(small.path(), 1000);
    const std::string largeDb = databaseOfSize(large.path(), 40000);
    for (const SizedLookup& c : cases) {
        std::string query = withValues(c.name, c.table, c.values);
        if (std::string(c.name) == "binding.pool_oid_with_oid_paging")
            query = "SELECT FIRST 10 " + query.substr(std::string("SELECT ").size());
        const int64_t few = fetches(smallDb, query);
        const int64_t many = fetches(largeDb, query);
        // One more index level at the most.
        EXPECT_LE(many, few + 8) << c.name << ": " << few << " fetches among 1,000 rows, "
                                 << many << " among 40,000";
    }
}

/// The catalogue's statement on the table, its marks kept.
std::string statementOn(const std::string& name, const std::string& table) {
    for (const Record& record : catalogueRecords("sql_statements.spec"))
        if (record.count("name") != 0 && record.at("name") == name)
            return std::regex_replace(record.at("statement"), std::regex("<<TABLE>>"), table);
    ADD_FAILURE() << "no statement " << name;
    return std::string();
}

/// Page fetches of one run of the prepared statement with the values, its rows read to the end.
int64_t runFetches(CFbAttachment& db, CFbTransaction& transaction, CFbStatement& statement,
                   const std::vector<std::string>& values) {
    for (unsigned i = 0; i < values.size(); ++i)
        statement.bind(i, values[i], transaction);
    const int64_t before = db.pageFetches();
    auto rows = statement.open(transaction);
    while (rows->fetch()) {
    }
    rows.reset();
    return db.pageFetches() - before;
}

/// Adds key/values of class "c" with the keys "k<from>" to "k<to>" in the transaction.
void addKeyValues(CFbAttachment& db, CFbTransaction& transaction, int from, int to) {
    db.execute(transaction, "EXECUTE BLOCK AS DECLARE I INTEGER = " + std::to_string(from) +
                                "; BEGIN WHILE (I <= " + std::to_string(to) +
                                ") DO BEGIN INSERT INTO qel_keyvalues (PK, OID, KCLASS, SUBCLASS, "
                                "KKEY, ENABLED) VALUES (:I, :I + 1000, 'c', '', 'k' || :I, 1); "
                                "I = I + 1; END END");
}

// The console prepares its look-ups once, over the empty tables of a host's first start, and
// applies a full copy in one transaction: a look-up among the transaction's own 40,000 rows
// reads as few pages as among 1,000 of them.
TEST(CFbLookupPlan, ALookupPreparedOnAnEmptyTableDoesNotGrowWithItsTransactionsRows) {
    const std::vector<SizedLookup> cases = {
        {"keyvalue.class_subclass_key", "qel_keyvalues", {"c", "", "k500"}},
        {"keyvalue.class_subclass_key_enabled", "qel_keyvalues", {"c", "", "k501"}},
    };
    TempFolder folder;
    bool created = false;
    std::unique_ptr<CFbAttachment> db;
    try {
        db = CFbDatabase::open(folder.path(), "growth", created);
    } catch (CException& e) {
        FAIL() << e.text();
    }
    auto transaction = db->begin(CFbAttachment::Access::Write);
    std::vector<std::unique_ptr<CFbStatement>> statements;
    for (const SizedLookup& c : cases)
        statements.push_back(db->prepare(*transaction, statementOn(c.name, c.table), c.name));
    addKeyValues(*db, *transaction, 1, 1000);
    std::vector<int64_t> few;
    for (size_t i = 0; i < cases.size(); ++i)
        few.push_back(runFetches(*db, *transaction, *statements[i], cases[i].values));
    addKeyValues(*db, *transaction, 1001, 40000);
    for (size_t i = 0; i < cases.size(); ++i) {
        const int64_t many = runFetches(*db, *transaction, *statements[i], cases[i].values);
        EXPECT_GT(few[i], 0) << cases[i].name;
        // One more index level at the most.
        EXPECT_LE(many, few[i] + 8) << cases[i].name << " (" << statements[i]->plan() << "): "
                                    << few[i] << " fetches among 1,000 rows, " << many
                                    << " among 40,000";
    }
    transaction->rollback();
}

} // namespace
} // namespace qel::host::test
