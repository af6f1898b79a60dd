// class_a/extended/CConfigNames.h
#pragma once
#include "class_a/standard/CStringMap.h"

#include <string>

namespace qel {

/// The framework's configuration keys, each with a help text that starts with the value's type
/// ("int - ..."); a configuration validates when every key in it is known.
class CConfigNames {
public:
    CConfigNames();
    virtual ~CConfigNames();

    /// The schema version of a product's database; the framework alone has none and throws.
    virtual int dbValueDefaultSchemaVersionNumber();

    /// Exact, case-sensitive.
    bool isKey(const std::string& key) const;
    /// Throws on the first key, in the map's order, that the table lacks.
    void validate(const CStringMap& config) const;
    /// The key's help text; empty for an unknown key.
    std::string helpText(const std::string& key) const;
    /// The number of known keys.
    size_t size() const { return _names.size(); }

    // Key texts, one per key read by the framework.
    static const char* keySystemMsgLocale() { return "system.msg.locale"; }
    static const char* keySystemMsgFile() { return "system.msg.file"; }
    static const char* keySystemSharedKey() { return "system.shared_key"; }
    static const char* keySystemIndex() { return "system.index"; }
    static const char* keySystemLogSynchronous() { return "system.log.synchronous"; }
    static const char* keySystemLogTargets() { return "system.log.targets"; }
    static const char* keySystemLogFacility() { return "system.log.facility"; }
    static const char* keySystemLogLevels() { return "system.log.levels"; }
    static const char* keySystemPrivChrootPath() { return "system.priv.chroot_path"; }
    static const char* keySystemPrivUid() { return "system.priv.uid"; }
    static const char* keySystemPrivGid() { return "system.priv.gid"; }
    static const char* keySystemPlugins() { return "system.plugins"; }
    static const char* keyRconsolePort() { return "rconsole.port"; }
    static const char* keyRconsoleGuestLogin() { return "rconsole.guest_login"; }
    static const char* keyRconsoleMinClientVersion() { return "rconsole.min_client_version"; }
    static const char* keyRconsoleListenOn() { return "rconsole.listen_on"; }
    static const char* keyRconsoleDbSharedConnections() { return "rconsole.db.shared_connections"; }
    static const char* keyRconsoleEncryption() { return "rconsole.encryption"; }
    static const char* keyRconsolePassword() { return "rconsole.password"; }
    static const char* keyRconsolePrivateKeyFile() { return "rconsole.private_key_file"; }
    static const char* keyRconsolePrivateKeyPath() { return "rconsole.private_key_path"; }
    static const char* keyRconsoleForceCommitAfterSelect() {
        return "rconsole.force_commit_after_select";
    }
    static const char* keyRconsoleCommitTimeOut() { return "rconsole.commit_time_out"; }
    static const char* keyRconsoleMaxSelectCount() { return "rconsole.max_select_count"; }
    static const char* keyRconsoleMaxSessions() { return "rconsole.max_sessions"; }
    static const char* keyRconsoleLoginTimeOut() { return "rconsole.login_time_out"; }
    static const char* keyRconsoleIdleTimeOut() { return "rconsole.idle_time_out"; }
    static const char* keyRconsoleTransactionTimeOut() { return "rconsole.transaction.timeout"; }
    static const char* keyUdpPublisherSubscribersFile() { return "udp_publisher.subscribers.file"; }
    static const char* keyUdpPublisherMaxHistory() { return "udp_publisher.max_history"; }
    static const char* keyUdpPublisherLatency() { return "udp_publisher.latency"; }
    static const char* keySystemDbSoftVsHardCommitRatio() {
        return "system.db.soft_vs_hard_commit_ratio";
    }
    static const char* keySystemDbStatementsFile() { return "system.db.statements.file"; }
    static const char* keySystemDbTableGroupsFile() { return "system.db.table_groups.file"; }
    static const char* keySystemDbUserSqlQueriesFile() { return "system.db.user_sql_queries.file"; }
    static const char* keySystemDbUserSqlQueryGroupsFile() {
        return "system.db.user_sql_query_groups.file";
    }
    static const char* keySystemStoragePath() { return "system.storage.path"; }
    static const char* keySystemDbPath() { return "system.db.path"; }
    static const char* keySystemDbName() { return "system.db.name"; }
    static const char* keySystemDbSyncQueries() { return "system.db.sync_queries"; }
    static const char* keySystemDbHostname() { return "system.db.hostname"; }
    static const char* keySystemDbServerUser() { return "system.db.server_user"; }
    static const char* keySystemDbCacheBuffers() { return "system.db.cache_buffers"; }
    static const char* keySystemDbUser() { return "system.db.user"; }
    static const char* keySystemDbPassword() { return "system.db.password"; }
    static const char* keySystemDbPageSize() { return "system.db.page_size"; }
    static const char* keySystemDbSchemaVersion() { return "system.db.schema.version"; }
    static const char* keySystemDbVersionsPath() { return "system.db.versions_path"; }
    static const char* keySystemDbSecondaryFilesCount() {
        return "system.db.secondary_files.count";
    }
    static const char* keySystemDbSecondaryFilesMaxSize() {
        return "system.db.secondary_files.max_size";
    }
    static const char* keyIpv6Enable() { return "ipv6.enable"; }
    static const char* keySystemDbLocksExclusive() { return "system.db.locks.exclusive"; }
    static const char* keySystemDbMemBlocksCacheStart() {
        return "system.db.mem_blocks.cache.start";
    }
    static const char* keySystemDbMemBlocksCacheExtend() {
        return "system.db.mem_blocks.cache.extend";
    }
    static const char* keySystemDbMemBlocksSize() { return "system.db.mem_blocks.size"; }
    static const char* keySystemDbMemSizeBuffer() { return "system.db.mem_size_buffer"; }
    static const char* keySystemDbMemSizeSortBuffer() { return "system.db.mem_size_sort_buffer"; }
    static const char* keySystemDbMemStartMax() { return "system.db.mem_start_max"; }

    static const char* defaultPrivateKeyFile() { return "private_key.bin"; }

protected:
    /// Enters a key with its help text, replacing an earlier text.
    void _set(const std::string& key, const std::string& help);

private:
    CStringMap _names;
};

} // namespace qel
