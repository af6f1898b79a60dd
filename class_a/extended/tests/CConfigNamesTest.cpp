#include "class_a/extended/CConfigNames.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>

using qel::CConfigNames;
using qel::CException;
using qel::CStringMap;
using qel::test::expectFailure;

namespace {

const char* const kKnownKeys[] = {
    "system.msg.locale",
    "system.msg.file",
    "system.shared_key",
    "system.index",
    "system.log.target.file",
    "system.log.target.rsyslog",
    "system.log.target.eventlog",
    "system.log.target.stdout",
    "system.log.synchronous",
    "system.log.targets",
    "system.log.facility",
    "system.log.levels",
    "system.priv.chroot_path",
    "system.priv.uid",
    "system.priv.gid",
    "system.plugins",
    "rconsole.port",
    "rconsole.guest_login",
    "rconsole.min_client_version",
    "rconsole.listen_on",
    "rconsole.db.shared_connections",
    "rconsole.encryption",
    "rconsole.password",
    "rconsole.private_key_file",
    "rconsole.private_key_path",
    "rconsole.force_commit_after_select",
    "rconsole.commit_time_out",
    "rconsole.max_select_count",
    // The host console's own limits.
    "rconsole.max_sessions",
    "rconsole.login_time_out",
    "rconsole.idle_time_out",
    "rconsole.transaction.timeout",
    "system.core_dumps",
    "udp_publisher.subscribers.file",
    "udp_publisher.max_history",
    "udp_publisher.latency",
    "system.db.soft_vs_hard_commit_ratio",
    "system.db.statements.file",
    "system.db.table_groups.file",
    "system.db.user_sql_queries.file",
    "system.db.user_sql_query_groups.file",
    "system.storage.path",
    "system.db.path",
    "system.db.name",
    "system.db.sync_queries",
    "system.db.hostname",
    "system.db.server_user",
    "system.db.cache_buffers",
    "system.db.user",
    "system.db.password",
    "system.db.page_size",
    "system.db.schema.version",
    "system.db.versions_path",
    "system.db.secondary_files.count",
    "system.db.secondary_files.max_size",
    "ipv6.enable",
};

TEST(CConfigNamesTable, HoldsExactlyTheFrameworkKeys) {
    CConfigNames names;
    for (const char* key : kKnownKeys)
        EXPECT_TRUE(names.isKey(key)) << key;
    EXPECT_EQ(names.size(), std::size(kKnownKeys));
}

TEST(CConfigNamesTable, HelpTextsStartWithTheValueType) {
    CConfigNames names;
    const std::string types[] = {"string - ",  "int - ",  "bool - ",
                                 "boolean - ", "long - ", "byte sequence - "};
    for (const char* key : kKnownKeys) {
        const std::string help = names.helpText(key);
        bool typed = false;
        for (const std::string& type : types)
            typed = typed || (help.compare(0, type.size(), type) == 0 && help.size() > type.size());
        EXPECT_TRUE(typed) << key << ": " << help;
    }
    EXPECT_EQ(names.helpText("system.shared_key"),
              "byte sequence - A secret key used to authenticate cooperating servers.");
    EXPECT_EQ(names.helpText("rconsole.db.shared_connections").substr(0, 10), "boolean - ");
    EXPECT_EQ(names.helpText("system.log.synchronous").substr(0, 7), "bool - ");
    EXPECT_EQ(names.helpText("no.such.key"), "");
}

struct KeyCase {
    std::string key;
    bool known;
};

const KeyCase kLookups[] = {
    {"system.index", true},
    {"System.index", false},
    {"SYSTEM.INDEX", false},
    {"system.index ", false},
    {" system.index", false},
    {"system", false},
    {"", false},
    {"system.log.target.file", true},
    {"system.db.mem_start_max", false},
    {"system.db.locks.exclusive", false},
};

TEST(CConfigNamesIsKey, MatchesExactlyAndCaseSensitively) {
    CConfigNames names;
    for (const auto& c : kLookups)
        EXPECT_EQ(names.isKey(c.key), c.known) << '"' << c.key << '"';
}

TEST(CConfigNamesValidate, PassesAConfigurationOfKnownKeys) {
    CConfigNames names;
    CStringMap config("system.index=1\nsystem.index=2\nrconsole.port=\nipv6.enable=true\n");
    EXPECT_NO_THROW(names.validate(config));
    EXPECT_NO_THROW(names.validate(CStringMap()));
}

struct RejectCase {
    std::string config;
    std::string key;
};

const RejectCase kRejects[] = {
    // Capitals sort first: the capitalised key is the first unknown one.
    {"system.index=1\nSystem.Index=2\n", "System.Index"},
    {"system.db.mem_start_max=64\n", "system.db.mem_start_max"},
    {"a.unknown=1\nz.unknown=2\n", "a.unknown"},
    {"novalue\n", "novalue"},
    {"ipv6.enable=true\n#comment=x\n", "#comment"},
};

TEST(CConfigNamesValidate, RefusesTheFirstUnknownKey) {
    CConfigNames names;
    for (const auto& c : kRejects) {
        SCOPED_TRACE(c.config);
        CException e = expectFailure([&] { names.validate(CStringMap(c.config)); },
                                     "Cannot validate configuration key '" + c.key + "'.",
                                     "Unrecognized key.");
        EXPECT_EQ(e.message().format(), "Cannot validate configuration key %1.");
        EXPECT_EQ(e.method(), "CConfigNames::validate");
        EXPECT_EQ(e.module(), "extended");
        EXPECT_EQ(e.severity(), CException::Error);
        EXPECT_EQ(e.errorCode(), 0);
    }
}

TEST(CConfigNamesSchema, FrameworkHasNoDefaultSchemaVersion) {
    CConfigNames names;
    CException e = expectFailure([&] { names.dbValueDefaultSchemaVersionNumber(); },
                                 "Cannot provide a default database schema number.",
                                 "This product does not have a database.");
    EXPECT_EQ(e.method(), "CConfigNames::dbValueDefaultSchemaVersionNumber");
    EXPECT_EQ(e.module(), "extended");
}

// A product's table adds its keys and answers its schema version.
class ProductNames : public CConfigNames {
public:
    ProductNames() {
        _set("product.key", "int - A product setting.");
        _set("system.index", "int - Replaced.");
    }
    int dbValueDefaultSchemaVersionNumber() override { return 42; }
};

TEST(CConfigNamesSchema, DerivedTableAddsKeysAndReplacesTexts) {
    ProductNames names;
    CConfigNames& base = names;
    EXPECT_EQ(base.dbValueDefaultSchemaVersionNumber(), 42);
    EXPECT_TRUE(names.isKey("product.key"));
    EXPECT_EQ(names.helpText("system.index"), "int - Replaced.");
    EXPECT_EQ(names.size(), std::size(kKnownKeys) + 1);
}

struct AccessorCase {
    const char* text;
    const char* expected;
};

const AccessorCase kAccessors[] = {
    {CConfigNames::keySystemIndex(), "system.index"},
    {CConfigNames::keyRconsolePrivateKeyFile(), "rconsole.private_key_file"},
    {CConfigNames::keyRconsolePrivateKeyPath(), "rconsole.private_key_path"},
    {CConfigNames::keyRconsolePassword(), "rconsole.password"},
    {CConfigNames::keySystemSharedKey(), "system.shared_key"},
    {CConfigNames::keySystemDbSoftVsHardCommitRatio(), "system.db.soft_vs_hard_commit_ratio"},
    {CConfigNames::keyUdpPublisherSubscribersFile(), "udp_publisher.subscribers.file"},
    {CConfigNames::keyIpv6Enable(), "ipv6.enable"},
    {CConfigNames::keyRconsoleMaxSessions(), "rconsole.max_sessions"},
    {CConfigNames::keyRconsoleLoginTimeOut(), "rconsole.login_time_out"},
    {CConfigNames::keyRconsoleIdleTimeOut(), "rconsole.idle_time_out"},
    {CConfigNames::keyRconsoleTransactionTimeOut(), "rconsole.transaction.timeout"},
    {CConfigNames::keySystemDbLocksExclusive(), "system.db.locks.exclusive"},
    {CConfigNames::keySystemDbMemBlocksCacheStart(), "system.db.mem_blocks.cache.start"},
    {CConfigNames::keySystemDbMemBlocksCacheExtend(), "system.db.mem_blocks.cache.extend"},
    {CConfigNames::keySystemDbMemBlocksSize(), "system.db.mem_blocks.size"},
    {CConfigNames::keySystemDbMemSizeBuffer(), "system.db.mem_size_buffer"},
    {CConfigNames::keySystemDbMemSizeSortBuffer(), "system.db.mem_size_sort_buffer"},
    {CConfigNames::keySystemDbMemStartMax(), "system.db.mem_start_max"},
    {CConfigNames::defaultPrivateKeyFile(), "private_key.bin"},
};

TEST(CConfigNamesKeys, AccessorsSpellTheKeys) {
    for (const auto& c : kAccessors)
        EXPECT_STREQ(c.text, c.expected);
}

} // namespace
