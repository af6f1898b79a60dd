// bench/leasequery/QelhostServer.h
#pragma once
// The host under measure: its configuration, its database filled with the bindings and what a
// server stores beside them, and qelhost serving both families from it on loopback.
#include "bench/BenchPools.h"
#include "bench/leasequery/Bindings.h"
#include "bench/leasequery/Store.h"
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestClasses.h"
#include "class_a/security/CBlowfish.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"
#include "host/db/CFbConnection.h"
#include "host/db/CFbDatabase.h"
#include "host/db/CFbFacade.h"
#include "host/db/CFbResultSet.h"
#include "host/db/CFbScript.h"
#include "host/db/CFbStatement.h"
#include "host/db/CFbTransaction.h"
#include "host/db/tests/support/CFbConnectionProbe.h"
#include "host/tests/support/FbServerProcess.h"
#include "host/tests/support/HostProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace bench::leasequery {

/// A UDP port of loopback that is free now.
inline uint16_t freePort(int family) {
    const int fd = ::socket(family == 4 ? AF_INET : AF_INET6, SOCK_DGRAM, 0);
    sockaddr_storage address{};
    socklen_t size = 0;
    if (family == 4) {
        auto* in = reinterpret_cast<sockaddr_in*>(&address);
        in->sin_family = AF_INET;
        in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        size = sizeof(sockaddr_in);
    } else {
        auto* in = reinterpret_cast<sockaddr_in6*>(&address);
        in->sin6_family = AF_INET6;
        in->sin6_addr = in6addr_loopback;
        size = sizeof(sockaddr_in6);
    }
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(family == 4 ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                             : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
}

/// A folder with the host's configuration and a database of `count` bindings, and the host
/// serving from it.
class QelhostServer {
public:
    /// With `onServer` the database, once filled, moves to a Firebird server of the
    /// benchmark's own on loopback, which the host then reaches over the wire.
    explicit QelhostServer(int count, bool onServer = false)
        : _count(count), _folder("qel-lq-bench") {
        for (const char* dir : {"plugins", "dbonly", "storage"})
            std::filesystem::create_directory(_folder.path(dir));
        std::filesystem::create_symlink(QEL_DB_PLUGIN, _folder.path("plugins/qeldatabase.so"));
        std::filesystem::create_symlink(QEL_DB_PLUGIN, _folder.path("dbonly/qeldatabase.so"));
        std::filesystem::create_symlink(std::string(QEL_PLUGIN_DIR) + "/libbindprobe.so",
                                        _folder.path("plugins/bindprobe.so"));
        _dbFolder = _folder.path("db");
        if (onServer) {
            _database = std::make_unique<qel::host::test::FbServerProcess>();
            if (!_database->start())
                throw std::runtime_error("the database server did not start");
            _dbFolder = _database->dataFolder();
            _connection = qel::host::test::CFbConnectionProbe::server(
                _database->hostname(), qel::host::test::FbServerProcess::kUser,
                _database->password());
        }
        _port = freePort(4);
        _port6 = freePort(6);
        std::string text = "system.index=1\nsystem.storage.path=" + _folder.path("storage") +
                           "\nsystem.db.path=" + _dbFolder + "\nsystem.db.name=leases\n";
        if (onServer)
            text += "system.db.hostname=" + _database->hostname() +
                    "\nsystem.db.user=" + qel::host::test::FbServerProcess::kUser +
                    "\nsystem.db.password=" + storedPassword() + "\n";
        for (int family : {4, 6}) {
            const std::string prefix = family == 4 ? "ipv4.dhcpv4." : "ipv6.dhcpv6.";
            text += prefix + "listen.address=" + (family == 4 ? "127.0.0.1" : "::1") + "\n" +
                    prefix + "listen.port=" + std::to_string(family == 4 ? _port : _port6) + "\n" +
                    prefix + "options.specfile=" + QEL_DHCP_SPEC_DIR + "/options" +
                    std::to_string(family) + ".specfile\n";
        }
        const std::string config = _folder.write("qel.conf", text);
        {
            qel::host::test::HostProcess once(
                {"--config", config, "--plugins", _folder.path("dbonly"), "--once"}, QEL_QELHOST);
            if (once.wait() != 0)
                throw std::runtime_error("qelhost --once failed: " + once.output());
        }
        _stamp = now();
        {
            bool created = false;
            auto db = qel::host::CFbDatabase::open(_connection, _dbFolder, "leases", created);
            for (int from = 0; from < count; from += kBindingsPerBlock)
                qel::host::CFbScript::run(
                    *db, bindingRows(from, std::min(count, from + kBindingsPerBlock), _stamp),
                    "bench bindings");
            if (std::getenv("QEL_BENCH_PACKETS") != nullptr)
                storeAcks(*db, count, _stamp);
            db->detach();
        }
        storePoolsAndHosts(count);
        storeDHCPv6(count);
        _host = std::make_unique<qel::host::test::HostProcess>(
            std::vector<std::string>{"--config", config, "--plugins", _folder.path("plugins")},
            QEL_QELHOST);
        if (!_host->readUntilEach({"(info) host: DHCPv4 front end reads the stored records.",
                                   "(info) host: DHCPv6 front end reads the stored records."}))
            throw std::runtime_error("qelhost did not start: " + _host->output());
    }
    ~QelhostServer() {
        if (_host != nullptr) {
            _host->signal(SIGTERM);
            _host->wait();
        }
    }
    QelhostServer(const QelhostServer&) = delete;
    QelhostServer& operator=(const QelhostServer&) = delete;

    int count() const { return _count; }
    uint16_t port() const { return _port; }
    uint16_t port6() const { return _port6; }
    /// The host's process.
    pid_t pid() const { return _host->pid(); }
    /// The database server's process; 0 when the database is embedded.
    pid_t databasePid() const { return _database == nullptr ? 0 : _database->pid(); }

private:
    /// The DHCPv6 pools through their classes, then the bindings, each in the pool of its link.
    void storeDHCPv6(int count) {
        {
            qel::test::TestController master;
            const auto plugin = _openCatalogued(master);
            storePoolsAndFirstHost(master, pools6(count), 0, 6);
        }
        bool created = false;
        auto db = qel::host::CFbDatabase::open(_connection, _dbFolder, "leases", created);
        std::map<std::string, int64_t> oids;
        {
            auto transaction = db->begin(qel::host::CFbAttachment::Access::Read);
            auto statement =
                db->prepare(*transaction, "SELECT NAME, OID FROM dhcp_apools6", "bench pools6");
            auto rows = statement->open(*transaction);
            while (rows->fetch())
                oids[statement->output().text(0, *db, *transaction)] =
                    std::stoll(statement->output().text(1, *db, *transaction));
            rows->close();
            statement.reset();
            transaction->commit();
        }
        storeBindings6(*db, count, _stamp, oids);
        db->detach();
    }
    /// The controller on the host's database, with the statement catalogues, through the
    /// plug-in returned.
    std::unique_ptr<qel::test::TestFacadePlugin>
    _openCatalogued(qel::test::TestController& master) {
        const std::string catalogues = _folder.path("catalogues");
        if (!std::filesystem::exists(catalogues)) {
            std::filesystem::create_directory(catalogues);
            for (const char* name : {"sql_statements.spec", "sql_table_groups.spec"})
                std::filesystem::copy_file(std::string(QEL_HOST_DB_DIR) + "/" + name,
                                           catalogues + "/" + name);
        }
        master.settings().set("system.db.path", _dbFolder);
        master.settings().set("system.storage.path", catalogues);
        master.settings().set("system.db.name", "leases");
        auto plugin = std::make_unique<qel::test::TestFacadePlugin>([&master, this] {
            return std::make_unique<qel::host::CFbFacade>(&master, _connection);
        });
        qel::CMasterController::PluginList plugins{plugin.get()};
        master.initializePlugins(plugins);
        return plugin;
    }

    /// The built-in domains and the DHCPv4 pools (pools4), stored through the classes; every
    /// binding then moved into the pool of its address and given its host name "pc-<i>" as an
    /// option, as the first one was through its class.
    void storePoolsAndHosts(int count) {
        {
            qel::test::TestController master;
            const auto plugin = _openCatalogued(master);
            storePoolsAndFirstHost(master, pools4(count), kFirstOID);
        }
        bool created = false;
        auto db = qel::host::CFbDatabase::open(_connection, _dbFolder, "leases", created);
        // IPADDR is '010.<a>.<b>.<c>' with each part in three digits.
        const std::string script =
            intoPoolsSQL("'net-' || CAST(SUBSTRING(B.IPADDR FROM 5 FOR 3) AS INTEGER) || '-' || "
                         "CAST(SUBSTRING(B.IPADDR FROM 9 FOR 3) AS INTEGER)",
                         count, kFirstOID);
        qel::host::CFbScript::run(*db, script, "bench pools");
        db->detach();
    }

    /// The server's password as "system.db.password" holds it, under a new key file.
    std::string storedPassword() {
        qel::CBlowfish().create_key_file(_folder.path("storage"), "private_key.bin");
        qel::CBlowfish cipher;
        cipher.init_from_file(_folder.path("storage"), "private_key.bin",
                              qel::CBlowfish::kKeyFileSize);
        qel::CHexStore stored(uint64_t(0), std::string("-"));
        cipher.encrypt_string(_database->password(), stored);
        return stored.string();
    }

private:
    int _count;
    qel::test::TemporaryFolder _folder;
    uint16_t _port = 0;
    uint16_t _port6 = 0;
    int64_t _stamp = 0;
    // Declared before the host, so that the host stops first.
    std::unique_ptr<qel::host::test::FbServerProcess> _database;
    qel::host::CFbConnection _connection;
    std::string _dbFolder;
    std::unique_ptr<qel::host::test::HostProcess> _host;
};

/// The server of `count` bindings, its database embedded or on a server, made when first asked
/// for and kept.
inline QelhostServer& serverFor(int count, bool onServer = false) {
    static std::map<std::pair<int, bool>, std::unique_ptr<QelhostServer>> servers;
    auto& slot = servers[{count, onServer}];
    if (!slot)
        slot = std::make_unique<QelhostServer>(count, onServer);
    return *slot;
}

} // namespace bench::leasequery
