// class_a/prst_generic/tests/CPrstSchemasTest.cpp
#include "class_a/prst_generic/CPrstSchemas.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/prst_generic/tests/support/GenericFirebirdTest.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

using namespace qel;
using namespace qel::test;

namespace {

using T = CDBFieldType;
using Names = std::vector<std::string>;

// The table names of a class's argument sets, with their folders ("db" or "store").
Names described(const std::string& className, const std::string& family) {
    std::vector<CPrstProxyArgs> arguments;
    CPrstSchemas::appendProxyArgs(className, family, "db", "store", nullptr, arguments);
    Names names;
    for (const CPrstProxyArgs& a : arguments)
        names.push_back(a.prototype() + "@" + a.databasePath());
    return names;
}
CDBTypeStringMap firstMap(const std::string& className, const std::string& family,
                          size_t index = 0) {
    std::vector<CPrstProxyArgs> arguments;
    CPrstSchemas::appendProxyArgs(className, family, "db", "store", nullptr, arguments);
    return arguments.at(index).columnTypes();
}

struct DescribeCase {
    const char* className;
    const char* family;
    Names tables;
};
const DescribeCase kDescribed[] = {
    {"CPrstSecuredObjectImpl", "",
     {"qel_domain_id@db", "qel_domain_mships@db", "qel_secured_object@db",
      "qel_domain_mships_links@db"}},
    {"CPrstKeyValue", "", {"qel_keyvalues@store"}},
    {"CPrstCapability", "", {"qel_capability@store"}},
    {"CPrstRole", "", {"qel_roles@db", "qel_role_links@db"}},
    {"CPrstSNMPQuery", "", {"qel_snmp_query@db", "qel_snmp_query@db", "qel_snmp_grp_links@db"}},
    {"CPrstAddressBinding", "6", {"dhcp_abindings6@db"}},
    {"CPrstAddressPool", "6",
     {"dhcp_apools6@db", "dhcp_apools6_exc_links@db", "dhcp_address_range@db",
      "dhcp_apools6_relay_links@db", "qel_address@db", "dhcp_exc_addr_range@db"}},
    {"CPrstNetworkPool", "4",
     {"dhcp_npools4@db", "dhcp_npools4_exc_links@db", "dhcp_address_range@db",
      "dhcp_npools4_relay_links@db", "qel_address@db", "dhcp_exc_addr_range@db"}},
    {"CPrstOptionAttributes", "4", {"dhcp_option_attr4@db", "dhcp_element_attr4@db"}},
    {"CPrstAPoolMark", "4", {"dhcp_apool_marks4@db"}},
    {"CPrstNPoolMark", "4", {"dhcp_npool_marks4@db"}},
    {"CPrstFAddressBinding", "4", {"dhcp_afbindings4@store"}},
    {"CPrstRule", "6", {"qel_rule6@store"}},
    {"CPrstReplicatePeer", "6", {"qel_rep_peers@store"}},
    {"CPrstFailoverPeer", "4", {"qel_fail_peer4@store"}},
    {"CPrstIPAddress", "4", {}},
    {"cprstrole", "", {}},
    {"CPrstRole ", "", {}},
    {"", "", {}},
};

TEST(CPrstSchemasProxyArgs, NameEachTableOfAClassForTheFamilyWithItsFolder) {
    for (const auto& c : kDescribed)
        EXPECT_EQ(described(c.className, c.family), c.tables) << c.className;
    std::vector<CPrstProxyArgs> arguments;
    EXPECT_FALSE(CPrstSchemas::appendProxyArgs("CPrstIPAddress", "4", "db", "store", nullptr,
                                               arguments));
    EXPECT_TRUE(arguments.empty());
}

TEST(CPrstSchemasProxyArgs, AppendAfterWhatTheListHoldsAndCarryTheSession) {
    std::vector<CPrstProxyArgs> arguments(1);
    auto* session = reinterpret_cast<CPrstDBSession*>(&arguments);
    EXPECT_TRUE(
        CPrstSchemas::appendProxyArgs("CPrstDomain", "", "db", "store", session, arguments));
    ASSERT_EQ(arguments.size(), 4u);
    EXPECT_EQ(arguments[1].prototype(), "qel_domains");
    EXPECT_EQ(arguments[3].prototype(), "qel_bi_domgrp_links");
    for (size_t i = 1; i < arguments.size(); ++i)
        EXPECT_EQ(arguments[i].session(), session);
}

struct MapCase {
    const char* className;
    const char* family;
    size_t set;
    std::vector<std::pair<std::string, std::string>> columns; // the whole map
};
const MapCase kMaps[] = {
    {"CPrstSecuredObjectImpl", "", 0,
     {{"DOMAIN_ID", T::dbTypeLong()}, {"DOMAIN_TYPE", T::dbTypeInt32()},
      {"SRC_PK", T::dbTypeLong()}, {"SRC_TABLE", T::dbTypeString()}}},
    {"CPrstSecuredObjectImpl", "", 1, {{"DOM_LIST_SC", T::dbTypeString()}}},
    {"CPrstSecuredObjectImpl", "", 3, {{"DEST_SEQ_KEY", T::dbTypeULong()}}},
    {"CPrstDeviceAccessControl", "", 0,
     {{"ACCESS_ID", T::dbTypeAccessId()}, {"DOMAIN_ID", T::dbTypeDomainId()},
      {"MOD_TIME", T::dbTypeTimeStamp()}, {"OID", T::dbTypeLong()}}},
    {"CPrstRole", "", 0,
     {{"CAPABILITIES_SC", T::dbTypeString()}, {"MOD_TIME", T::dbTypeTimeStamp()},
      {"OID", T::dbTypeLong()}}},
    {"CPrstRole", "", 1, {{"DEST_NAME_KEY", T::dbTypeString()}}},
    {"CPrstSQLQuery", "", 4, {}},
    {"CPrstSNMPQuery", "", 0,
     {{"DESCRIPTION", T::dbTypeString()}, {"GROUP_MEMBERS_SC", T::dbTypeString()},
      {"MOD_TIME", T::dbTypeTimeStamp()},
      {"NAME", T::dbTypeString()}, {"OID", T::dbTypeLong()}}},
    {"CPrstSNMPQuery", "", 1,
     {{"ALARM_HIGH", T::dbTypeLong()}, {"ALARM_LOW", T::dbTypeLong()},
      {"MAX_SAMPLES", T::dbTypeLong()}, {"MULTIPLIER", T::dbTypeFloat()},
      {"OBJECT_NAME", T::dbTypeString()}, {"PREFIX_NAME", T::dbTypeString()},
      {"SAMPLE_INTERVAL", T::dbTypeLong()}, {"UNIT", T::dbTypeString()},
      {"WARN_HIGH", T::dbTypeLong()}, {"WARN_LOW", T::dbTypeLong()}}},
    {"CPrstAddressPending", "4", 0,
     {{"CLIENT_ID", T::dbTypeHexStore()}, {"IPADDR", T::dbTypeIPAddress()},
      {"MOD_TIME", T::dbTypeTimeStamp()}, {"OFFER_TIME", T::dbTypeTimeStamp()},
      {"OID", T::dbTypeLong()}, {"POOL_OID", T::dbTypeLong()}, {"RELAY", T::dbTypeIPAddress()}}},
    {"CPrstAPoolMark", "6", 0,
     {{"MARK", T::dbTypeIPAddress()}, {"MOD_TIME", T::dbTypeTimeStamp()},
      {"OID", T::dbTypeLong()}, {"POOL_OID", T::dbTypeLong()}}},
    {"CPrstAddressPool", "4", 1, {{"DEST_SEQ_KEY", T::dbTypeULong()}}},
    {"CPrstAddressPool", "4", 2,
     {{"START_IP", T::dbTypeIPAddress()}, {"STOP_IP", T::dbTypeIPAddress()}}},
    {"CPrstAddressPool", "4", 4, {{"ADDR", T::dbTypeIPAddress()}}},
};

TEST(CPrstSchemasTypeMaps, HoldExactlyTheDescribedColumnsWithTheirTags) {
    for (const auto& c : kMaps) {
        const CDBTypeStringMap map = firstMap(c.className, c.family, c.set);
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& [key, value] : map)
            got.emplace_back(key, value);
        EXPECT_EQ(got, c.columns) << c.className << " set " << c.set;
    }
}

TEST(CPrstSchemasTypeMaps, FollowTheVariantsOfBindingsAndFailoverBindings) {
    const CDBTypeStringMap a = firstMap("CPrstAddressBinding", "4");
    const CDBTypeStringMap n = firstMap("CPrstNetworkBinding", "4");
    EXPECT_EQ(a.size(), 18u) << "one CLIENT_ID, no PREFIX_LEN";
    EXPECT_EQ(n.size(), 19u);
    EXPECT_FALSE(a.contains("PREFIX_LEN"));
    EXPECT_EQ(n.get("PREFIX_LEN"), T::dbTypeUInt32());
    for (const char* unnamed : {"LEASE_DURATION", "ACCOUNT_OID", "SECURED_REF"})
        EXPECT_FALSE(a.contains(unnamed)) << unnamed;
    const CDBTypeStringMap fa = firstMap("CPrstFAddressBinding", "4");
    const CDBTypeStringMap fn = firstMap("CPrstFNetworkBinding", "4");
    EXPECT_EQ(fa.get("ORPHANED"), T::dbTypeBool());
    EXPECT_EQ(fn.get("ORPHANED"), T::dbTypeLong());
    EXPECT_EQ(fa.get("DESIRED_LEASE_EXP_TIME"), T::dbTypeTimeStamp());
    EXPECT_FALSE(fn.contains("DESIRED_LEASE_EXP_TIME"));
    EXPECT_FALSE(fa.contains("PREFIX_LEN"));
    EXPECT_EQ(fn.get("PREFIX_LEN"), T::dbTypeUInt32());
    for (const auto* m : {&fa, &fn}) {
        EXPECT_EQ(m->get("UPDATE_STATUS"), T::dbTypeString());
        EXPECT_EQ(m->get("BOOT_PROTO"), T::dbTypeString());
    }
    EXPECT_EQ(fa.size(), 27u);
    EXPECT_EQ(fn.size(), 27u);
}

TEST(CPrstSchemasTables, AreFoundByBaseAndSuffixAndUnknownOnesFail) {
    EXPECT_EQ(CPrstSchemas::table("dhcp_apools", "_exc_links").name("6"),
              "dhcp_apools6_exc_links");
    EXPECT_EQ(CPrstSchemas::table("qel_rep_peers").name("6"), "qel_rep_peers");
    EXPECT_EQ(CPrstSchemas::table("qel_rule").name("4"), "qel_rule4");
    expectFailure<CPrstException<14>>([] { CPrstSchemas::table("dhcp_apools", "_links"); },
                                      "Cannot find table 'dhcp_apools_links'.", "No such table.");
}

// Firebird takes names of at most 31 characters; every table and index name fits.
TEST(CPrstSchemasTables, NamesFitFirebirdForBothFamilies) {
    std::set<std::string> names;
    for (const CPrstTableSchema& t : CPrstSchemas::tables())
        for (const std::string& family : CPrstSchemas::families()) {
            EXPECT_LE(t.name(family).size(), 31u) << t.name(family);
            for (const auto& index : t.indexes())
                EXPECT_LE(t.name(family).size() + 1 + index.suffix.size(), 31u)
                    << t.name(family) << "_" << index.suffix;
            names.insert(t.name(family));
        }
    EXPECT_EQ(names.size(), 28u + 3u + 2u * 21u) << "generic, shared DHCP, per family";
}

// --- the DDL on a new database, read back from Firebird's own catalogue

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return text;
}
// Firebird's field type code and character length of a declared type.
std::string catalogueType(const std::string& sql) {
    if (sql == "INTEGER")
        return "8|0";
    if (sql == "BIGINT")
        return "16|0";
    if (sql == "SMALLINT")
        return "7|0";
    if (sql == "FLOAT")
        return "10|0";
    if (sql == "BLOB SUB_TYPE TEXT")
        return "261|0";
    if (sql.rfind("VARCHAR(", 0) == 0)
        return "37|" + sql.substr(8, sql.size() - 9);
    ADD_FAILURE() << "unknown type " << sql;
    return sql;
}

// Equal lists, or the rows only one of them has.
void expectSameRows(Names got, Names want, const char* what) {
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    Names missing;
    Names extra;
    std::set_difference(want.begin(), want.end(), got.begin(), got.end(),
                        std::back_inserter(missing));
    std::set_difference(got.begin(), got.end(), want.begin(), want.end(),
                        std::back_inserter(extra));
    for (const std::string& row : missing)
        ADD_FAILURE() << what << " missing: " << row;
    for (const std::string& row : extra)
        ADD_FAILURE() << what << " not described: " << row;
    EXPECT_EQ(got.size(), want.size()) << what;
}

class CPrstSchemasFirebird : public GenericFirebirdTest {};

TEST_F(CPrstSchemasFirebird, ANewDatabaseHasEveryTableWithItsColumnsKeysAndReferences) {
    Names columns;
    Names keys;
    Names indexes;
    Names sequences;
    Names references;
    const std::vector<std::string> once{""};
    for (const CPrstTableSchema& t : CPrstSchemas::tables()) {
        for (const std::string& family : t.perFamily() ? CPrstSchemas::families() : once) {
            const std::string table = upper(t.name(family));
            columns.push_back(table + "|PK|8|0|1");
            for (const CPrstColumnSchema& c : t.columns()) {
                columns.push_back(table + "|" + c.name() + "|" + catalogueType(c.sqlType()) + "|0");
                if (c.refersTo().empty())
                    continue;
                columns.push_back(table + "|" + c.name() + "_CL|37|255|0");
                references.push_back(t.name(family) + "|" + c.name() + "|" +
                                     CPrstSchemas::table(c.refersTo()).name(family) + "|PK|0");
            }
            keys.push_back(table + "|PK");
            for (const auto& index : t.indexes()) {
                std::string fields = index.columns + ",";
                fields.erase(std::remove(fields.begin(), fields.end(), ' '), fields.end());
                for (size_t at = 0, position = 0; at < fields.size(); ++position) {
                    const size_t comma = fields.find(',', at);
                    indexes.push_back(table + "|" + upper(t.name(family) + "_" + index.suffix) +
                                      "|" + std::to_string(position) + "|" +
                                      fields.substr(at, comma - at));
                    at = comma + 1;
                }
            }
            sequences.push_back(table);
        }
    }
    // Within a table the catalogue keeps the declared order.
    const auto byTable = [](Names n) {
        std::stable_sort(n.begin(), n.end(), [](const std::string& a, const std::string& b) {
            return a.substr(0, a.find('|')) < b.substr(0, b.find('|'));
        });
        return n;
    };
    const auto sorted = [](Names n) {
        std::sort(n.begin(), n.end());
        return n;
    };
    const std::string user = "COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND "
                             "R.RDB$RELATION_NAME <> 'QEL_FOREIGN_KEYS'";
    EXPECT_EQ(tableRows("SELECT TRIM(F.RDB$RELATION_NAME), TRIM(F.RDB$FIELD_NAME), T.RDB$FIELD_TYPE, "
                   "COALESCE(T.RDB$CHARACTER_LENGTH, 0), COALESCE(F.RDB$NULL_FLAG, 0) "
                   "FROM RDB$RELATION_FIELDS F "
                   "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = F.RDB$RELATION_NAME "
                   "JOIN RDB$FIELDS T ON T.RDB$FIELD_NAME = F.RDB$FIELD_SOURCE WHERE " + user +
                   " ORDER BY 1, F.RDB$FIELD_POSITION"),
              byTable(columns));
    EXPECT_EQ(sorted(tableRows("SELECT TRIM(C.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME) "
                   "FROM RDB$RELATION_CONSTRAINTS C "
                   "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = C.RDB$RELATION_NAME "
                   "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                   "WHERE C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND " + user)),
              sorted(keys));
    expectSameRows(tableRows("SELECT TRIM(I.RDB$RELATION_NAME), TRIM(I.RDB$INDEX_NAME), "
                        "S.RDB$FIELD_POSITION, TRIM(S.RDB$FIELD_NAME) FROM RDB$INDICES I "
                        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = I.RDB$RELATION_NAME "
                        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                        "WHERE " + user + " AND I.RDB$INDEX_NAME NOT STARTING WITH 'RDB$'"),
                   indexes, "indexes");
    EXPECT_EQ(tableRows("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"),
              sorted(sequences));
    expectSameRows((tableRows("SELECT SRC_TABLE, SRC_FIELD, DEST_TABLE, DEST_FIELD, CLASS_LEVEL "
                   "FROM QEL_FOREIGN_KEYS")),
              references, "references");
}

} // namespace
