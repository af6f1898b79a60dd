// class_a/extended/CConfigNames.cpp
#include "class_a/extended/CConfigNames.h"

#include "class_a/extended/CMasterController.h"
#include "class_a/extended/CStoredSecret.h"
#include "class_a/security/CBlowfish.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CQuotedText.h"

namespace qel {

CConfigNames::CConfigNames() : _names(false) {
    _set(keySystemMsgLocale(), "string - A locale specifier for the system having the format "
                               "'language_territory'. The default is 'en_us'.");
    _set(keySystemMsgFile(), "string - The path to a file containing translations for system "
                             "messages. If not specified, messages are displayed in US English.");
    _set(keySystemSharedKey(),
         "byte sequence - A secret key used to authenticate cooperating servers.");
    _set(keySystemIndex(), "int - If multiple servers operate as a single unit, this value should "
                           "be unique per server within the unit.");
    _set("system.log.target.file", "string - When the 'file' log target is active, this setting "
                                   "specifies a file name where log messages will be written.");
    _set("system.log.target.rsyslog", "string - When the 'rsyslog' log target is active, this "
                                      "setting specifies a remote syslog server ip:port.");
    _set("system.log.target.eventlog",
         "string - When the 'eventlog' log target is active, this setting specifies options for "
         "logging to the local system event log. There are currently no options.");
    _set("system.log.target.stdout", "string - When the 'stdout' log target is active, this "
                                     "setting specifies options for logging to the terminal.");
    _set(keySystemLogSynchronous(), "bool - When true, the system logger operates synchronously, "
                                    "but performance is seriously degraded.");
    _set(keySystemLogTargets(),
         "string - A list of output devices for logging (stdout,eventlog,rsyslog,file).");
    _set(keySystemLogFacility(), "string - The facility with which syslog messages are logged.");
    _set(keySystemLogLevels(), "string - A list of names specifying the types of messages to log "
                               "(error,warning,info,debug).");
    _set(keySystemPrivChrootPath(), "string - The path to use when changing the process root.");
    _set(keySystemPrivUid(), "int - The user id this process should assume.");
    _set(keySystemPrivGid(), "int - The group id this process should assume.");
    _set(keySystemPlugins(), "string - A list of plugins this process should load.");
    _set(keyRconsolePort(), "int - The default port the remote console should listen on.");
    _set(keyRconsoleGuestLogin(), "bool - When true, the 'Guest' account is enabled with read-only "
                                  "access. The default is false.");
    _set(keyRconsoleMinClientVersion(), "int - The login protocol minimum version accepted by this "
                                        "server. Default is 0, but version 1 is more secure.");
    _set(keyRconsoleListenOn(),
         "string - A list of endpoints the remote console should listen on.");
    _set(keyRconsoleDbSharedConnections(),
         "boolean - When false, the remote console threads use more memory but scale well across "
         "multiple cores. The default is true.");
    _set(keyRconsoleEncryption(), "string - Whether the remote console should use encryption.");
    _set(keyRconsolePassword(), "string - The administrator password, in encrypted form.");
    _set(keyRconsolePrivateKeyFile(),
         "string - The (short) name of the file for storing the private key.");
    _set(keyRconsolePrivateKeyPath(),
         "string - The path to use when creating or loading the private key file.");
    _set(keyRconsoleForceCommitAfterSelect(),
         "bool - Commit after 'select'? Trades inefficient 'select_next' with risk of bad DB "
         "performance due to OIT/OAT gets stuck. Default is false");
    _set(keyRconsoleCommitTimeOut(),
         "long - Interval, in seconds, that the console wait until it closes the transaction of a "
         "'select' operation? Default 600 seconds");
    _set(keyRconsoleMaxSelectCount(),
         "long - maximum number of records a user can request for a single SELECT/SELECT_NEXT. "
         "That is, upper limit of 'count' argument. Default 10000");
    _set(keyRconsoleMaxSessions(),
         "int - The maximum number of remote console sessions open at once; a connection beyond "
         "it is answered with a refusal and closed. The default is 16.");
    _set(keyRconsoleLoginTimeOut(), "int - Interval, in seconds, within which a remote console "
                                    "client must complete its login. The default is 10 seconds.");
    _set(keyRconsoleIdleTimeOut(),
         "int - Interval, in seconds, after which a remote console session that neither sends "
         "nor takes data is closed. The default is 600 seconds.");
    _set(keyRconsoleTransactionTimeOut(),
         "int - Interval, in seconds, that a transaction a replication peer opens on the remote "
         "console may stay open; one open longer is rolled back, logged and refused. The default "
         "is 600 seconds.");
    _set(keyUdpPublisherSubscribersFile(),
         "string - A list of subscribers to receive event notifications over udp.");
    _set(keyUdpPublisherMaxHistory(),
         "int - The maximum number of historical events the UDP publisher may hold at any time.");
    _set(keyUdpPublisherLatency(), "string - The interval, in usec, at which the UDP publisher "
                                   "should publish historical events.");
    _set(keySystemDbSoftVsHardCommitRatio(),
         "int - maximum soft commits to the database before a hard commit is required.");
    _set(keySystemDbStatementsFile(),
         "string - A file containing SQL select statements to be precompiled.");
    _set(
        keySystemDbTableGroupsFile(),
        "string - A file containing mappings between SQL tables and precompiled statement groups.");
    _set(keySystemDbUserSqlQueriesFile(),
         "string - A file containing SQL queried that can be executed by system users.");
    _set(keySystemDbUserSqlQueryGroupsFile(),
         "string - A file containing groups for sql user queries.");
    _set(keySystemStoragePath(), "string - The path for all application storage.");
    _set(keySystemDbPath(), "string - The path where the database is located. The default is to "
                            "use the system storage path.");
    _set(keySystemDbName(), "string - The name of the database this application should use.");
    _set(keySystemDbSyncQueries(), "boolean - When false, the server will not synchronize "
                                   "pre-defined sql queries on startup.");
    _set(keySystemDbHostname(), "string - The name of the host on which the database resides.");
    _set(keySystemDbCacheBuffers(),
         "string - The number of cache buffers to use for database access.");
    _set(keySystemDbUser(), "string - The user name to use when connecting to the database.");
    _set(keySystemDbPassword(), "string - The password to use when connecting to the database.");
    _set(keySystemDbPageSize(), "string - The page size to use when connecting to the database.");
    _set(keySystemDbSchemaVersion(),
         "int - Overrides the version number embedded in the application.");
    _set(keySystemDbVersionsPath(), "string - The path containing the dsql version files.");
    _set(keySystemDbSecondaryFilesCount(), "int - The maximum number of secondary files the "
                                           "database should use (if supported by the database).");
    _set(keySystemDbSecondaryFilesMaxSize(),
         "int - The maximum size of secondary files (if supported by the database).");
    _set(keySystemDbServerUser(),
         "string - The local user a database server on this machine runs as; the database "
         "folder is then that user's, private to it, rather than the host's.");
    _set("system.core_dumps", "boolean - When true, the process may leave a core dump, which "
                              "holds its secrets; false (the default) marks it not dumpable.");
    _set(keyIpv6Enable(), "boolean - When true, the server's general communication subsystems will "
                          "attempt to use ipv6 if available.");
}

CConfigNames::~CConfigNames() = default;

int CConfigNames::dbValueDefaultSchemaVersionNumber() {
    QEL_THROW(CException, "CConfigNames::dbValueDefaultSchemaVersionNumber",
              CMessage("Cannot provide a default database schema number."),
              CMessage("This product does not have a database."));
}

bool CConfigNames::isKey(const std::string& key) const {
    return _names.exists(key);
}

void CConfigNames::validate(const CStringMap& config) const {
    for (const auto& pair : config) {
        if (!isKey(pair.first))
            QEL_THROW(CException, "CConfigNames::validate",
                      CMessage("Cannot validate configuration key %1.")
                          << CQuotedText::quoted(pair.first),
                      CMessage("Unrecognized key."));
    }
}

std::string CConfigNames::helpText(const std::string& key) const {
    return _names.get(key);
}

void CConfigNames::_set(const std::string& key, const std::string& help) {
    _names.set(key, help);
}

} // namespace qel

std::string qel::CMasterController::adminPassword() {
    std::string password =
        qel::CStoredSecret::decipher(*this, qel::CConfigNames::keyRconsolePassword());
    // Moved out, not copied: the caller's is the only clear copy, for it to wipe.
    if (password.empty())
        return " ";
    return password;
}
