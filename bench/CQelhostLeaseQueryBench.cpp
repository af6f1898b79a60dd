// bench/CQelhostLeaseQueryBench.cpp
// Lease queries through a running qelhost (the database and lease-query plug-ins, both families
// on loopback) at 10,000 and 100,000 stored bindings of each family, and 1,000,000 when
// QEL_BENCH_MILLION is set. DHCPv4: one requestor, a relay on 127.0.0.9 with giaddr set, sends a
// bounded count of queries (QEL_BENCH_QUERIES, 20,000 by default) by address, by client
// identifier and by MAC address; DHCPv6: a requestor on ::1 sends them by address and by client
// id (the client's DUID, on any link). Each query is for a binding picked across the whole
// table, sent one after another (window 1) or with up to 8 in flight (window 8), and every answer
// is checked to name the binding as an active lease. Reported: answers per second, and the host's
// CPU time and read calls on files per answer. As a server's leases, every DHCPv4 binding lies in
// the pool of its /24 and keeps its client's host name as an option, every DHCPv6 binding (an
// ia_na address) in the pool of its /64, which grants a preferred lifetime of its own; the pools
// and the built-in domains stored through their classes. With QEL_BENCH_PACKETS set, every DHCPv4
// binding also has the acknowledgement it was granted stored as its 'request/ack' packet, as a
// server that stores packets ("pktstore.packet_types") keeps them, and the answers carry its
// options.
// The argument "by" names the kind: 0 DHCPv4 by address, 1 by client identifier, 2 by MAC
// address, 3 DHCPv6 by address, 4 by client id; 5 DHCPv4 and 6 DHCPv6 by an address beside a
// binding's that is bound to nobody and lies in no pool (DHCPv4's .254 of the /24, DHCPv6's
// ::fe of the /64), answered as unknown (DHCPLEASEUNKNOWN, NotConfigured); 7 DHCPv4 and 8 DHCPv6
// by an address of the binding's pool that is bound to nobody (.252, ::fc), answered as
// unassigned (DHCPLEASEUNASSIGNED, a success without client data); these four window 1 only.
// With QEL_BENCH_DHCPD naming a dhcpd binary (4.4), BM_LeaseQueryThroughDhcpd asks the same
// queries, with the same checks, of that server holding the same bindings in its leases file (one
// process a family, in network namespaces of the benchmark's own, run as root), and reports its
// CPU time per answer as peer_cpu_us_per_answer: pin the whole process (taskset) to pin dhcpd too.
#include "bench/BenchPools.h"
#include "bench/BindingMembershipSQL.h"
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/security/CBlowfish.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestClasses.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"
#include "class_b/dhcp/dhcp_database/CPrstPkt.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbConnection.h"
#include "host/db/CFbDatabase.h"
#include "host/db/CFbFacade.h"
#include "host/db/CFbMessage.h"
#include "host/db/CFbResultSet.h"
#include "host/db/CFbScript.h"
#include "host/db/CFbStatement.h"
#include "host/db/CFbTransaction.h"
#include "host/tests/support/FbServerProcess.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

using namespace qel;

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kBindingsPerBlock = 50000;
// The object id of the first binding, whose key is 1.
constexpr int32_t kFirstOID = 101 * 16;
constexpr uint16_t kLeaseDuration = 3600;
const char* const kRelay = "127.0.0.9";

int envCount(const char* name, int otherwise) {
    const char* text = std::getenv(name);
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value > 0 ? value : otherwise;
}

int64_t now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The i-th binding: 10.<i / 62500>.<i / 250 % 250>.<i % 250 + 2> in the /24 whose relay is .1,
// hardware address 02-00 and i in four octets, client identifier type 1 and that address.
uint32_t addressOf(int i) {
    return (10u << 24) | (static_cast<uint32_t>(i / 62500) << 16) |
           (static_cast<uint32_t>(i / 250 % 250) << 8) | static_cast<uint32_t>(i % 250 + 2);
}
void macOf(int i, unsigned char* mac) {
    const unsigned char bytes[6] = {0x02,
                                    0x00,
                                    static_cast<unsigned char>(i >> 24),
                                    static_cast<unsigned char>(i >> 16),
                                    static_cast<unsigned char>(i >> 8),
                                    static_cast<unsigned char>(i)};
    std::memcpy(mac, bytes, 6);
}

// Bindings [from, to) as a DHCPv4 server commits them: addresses and relays in the stored
// (zero-padded) form, a client identifier of type 1, commits spread over the last half hour with
// hour-long leases, the commit as the modification time, each binding a member of Administrators
// through a secured-object record of its own.
std::string bindingRows(int from, int to, int64_t stamp) {
    std::string script =
        R"sql(
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE i INTEGER = @FROM@;
  DECLARE pk INTEGER;
  DECLARE sec INTEGER;
  DECLARE mships INTEGER;
  DECLARE dom INTEGER;
  DECLARE a VARCHAR(3);
  DECLARE b VARCHAR(3);
  DECLARE c VARCHAR(3);
  DECLARE mac VARCHAR(17);
  DECLARE k INTEGER;
  DECLARE v INTEGER;
  DECLARE commit_at BIGINT;
BEGIN
  WHILE (i < @TO@) DO BEGIN
    a = LPAD(CAST(:i / 62500 AS VARCHAR(3)), 3, '0');
    b = LPAD(CAST(MOD(:i / 250, 250) AS VARCHAR(3)), 3, '0');
    c = LPAD(CAST(MOD(:i, 250) + 2 AS VARCHAR(3)), 3, '0');
    mac = '02-00';
    k = 3;
    WHILE (k >= 0) DO BEGIN
      v = MOD(BIN_SHR(:i, 8 * :k), 256);
      mac = mac || '-' || SUBSTRING('0123456789ABCDEF' FROM BIN_SHR(:v, 4) + 1 FOR 1) ||
        SUBSTRING('0123456789ABCDEF' FROM MOD(:v, 16) + 1 FOR 1);
      k = k - 1;
    END
    commit_at = @STAMP@ - MOD(:i, 1800);
    pk = NEXT VALUE FOR dhcp_abindings4;
)sql" + bench::bindingMembershipSQL() +
        R"sql(    INSERT INTO dhcp_abindings4 (PK, OID, MOD_TIME, SECURED_REF, SECURED_REF_CL, BOOT_PROTO,
        FIXED, TID_TYPE, TID, RELAY, IPADDR, LEASE_COMMIT, LEASE_EXPIRE, POOL_OID, POLICIES,
        CLIENT_ID, LEASE_DURATION, ACCOUNT_OID)
      VALUES (:pk, (:pk + 100) * 16, :commit_at, :sec, 'CPrstSecuredObjectImpl[simple]', 'dhcpv4',
        0, 0, '', '010.' || :a || '.' || :b || '.001', '010.' || :a || '.' || :b || '.' || :c,
        :commit_at, :commit_at + @DURATION@, 0, '', '01-' || :mac, @DURATION@, 0);
    i = i + 1;
  END
END^
SET TERM ; ^
)sql";
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"@FROM@", std::to_string(from)},
          {"@TO@", std::to_string(to)},
          {"@STAMP@", std::to_string(stamp)},
          {"@DURATION@", std::to_string(kLeaseDuration)}})
        for (size_t at = script.find(name); at != std::string::npos; at = script.find(name))
            script.replace(at, name.size(), value);
    return script;
}

constexpr uint8_t kBootRequest = 1;
constexpr uint8_t kBootReply = 2;
constexpr uint8_t kHtypeEthernet = 1;
constexpr uint8_t kOptSubnetMask = 1;
constexpr uint8_t kOptRouter = 3;
constexpr uint8_t kOptLeaseTime = 51;
constexpr uint8_t kOptMessageType = 53;
constexpr uint8_t kOptServerId = 54;
constexpr uint8_t kOptRenewalTime = 58;
constexpr uint8_t kOptRebindingTime = 59;
constexpr uint8_t kOptClientId = 61;
constexpr uint8_t kOptParameters = 55;
constexpr uint8_t kOptRelayInfo = 82;
constexpr uint8_t kSubCircuitId = 1;
constexpr uint8_t kOptEnd = 255;
constexpr uint8_t kAck = 5;
constexpr uint8_t kLeaseQuery = 10;
constexpr uint8_t kLeaseUnassigned = 11;
constexpr uint8_t kLeaseUnknown = 12;
constexpr uint8_t kLeaseActive = 13;
constexpr size_t kOptionsAt = 240;

// The client identifier of binding i as the stored text: type 1 and the hardware address.
std::string clientIdOf(int i) {
    unsigned char id[7] = {kHtypeEthernet};
    macOf(i, id + 1);
    return qel::CHexStore(id, sizeof id, "-").string();
}

// The i-th DHCPv6 binding: 2001:db8:0:<i / 250>::<i % 250 + 2> in the /64 whose relay is ::1,
// for the client whose DUID is a DUID-LL of the hardware address 02-00 and i in four octets.
constexpr int kPerLink6 = 250;
void address6Of(int i, unsigned char* address, int host = -1) {
    std::memset(address, 0, 16);
    const unsigned char prefix[4] = {0x20, 0x01, 0x0d, 0xb8};
    std::memcpy(address, prefix, 4);
    const int link = i / kPerLink6;
    address[6] = static_cast<unsigned char>(link >> 8);
    address[7] = static_cast<unsigned char>(link);
    const int last = host >= 0 ? host : i % kPerLink6 + 2;
    address[14] = static_cast<unsigned char>(last >> 8);
    address[15] = static_cast<unsigned char>(last);
}
// The address's text: the stored (zero-padded) form, else the usual one.
std::string address6Text(const unsigned char* address, bool stored) {
    char text[48];
    if (!stored)
        return ::inet_ntop(AF_INET6, address, text, sizeof text);
    std::snprintf(text, sizeof text,
                  "%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x",
                  address[0], address[1], address[2], address[3], address[4], address[5],
                  address[6], address[7], address[8], address[9], address[10], address[11],
                  address[12], address[13], address[14], address[15]);
    return text;
}
constexpr size_t kDuidSize = 10;
void duidOf(int i, unsigned char* duid) {
    const unsigned char type[4] = {0, 3, 0, 1};
    std::memcpy(duid, type, 4);
    macOf(i, duid + 4);
}

// The DHCPv4 pools: "net-<a>-<b>" for each /24 of bindings (10.a.b.2 to 10.a.b.253, relay
// 10.a.b.1): the last two addresses bound to nobody.
std::vector<bench::BenchPool> pools4(int count) {
    std::vector<bench::BenchPool> pools;
    for (int subnet = 0; subnet * 250 < count; ++subnet) {
        const std::string a = std::to_string(subnet / 250);
        const std::string b = std::to_string(subnet % 250);
        const std::string net = "10." + a + "." + b + ".";
        pools.push_back({"net-" + a + "-" + b, net + "2", net + "253", net + "1", 24});
    }
    return pools;
}

// The DHCPv6 pools: "net6-<n>" for each /64 of bindings (::2 to ::253, relay ::1, preferred
// lifetime 1800 of 3600 s), stored through the classes.
std::vector<bench::BenchPool> pools6(int count) {
    std::vector<bench::BenchPool> pools;
    for (int link = 0; link * kPerLink6 < count; ++link) {
        unsigned char first[16], last[16], relay[16];
        address6Of(link * kPerLink6, first, 2);
        address6Of(link * kPerLink6, last, kPerLink6 + 3);
        address6Of(link * kPerLink6, relay, 1);
        pools.push_back({"net6-" + std::to_string(link), address6Text(first, false),
                         address6Text(last, false), address6Text(relay, false), 64, 1800});
    }
    return pools;
}

// Rows [0, count) of the table, each a member of Administrators as the bindings are, by an
// EXECUTE BLOCK of the parameters (their declarations) whose INSERT takes the key :pk, :sec and
// the parameters `bind` gives for row i; 20,000 a transaction.
void insertMembers(
    qel::host::CFbAttachment& db, int count, const std::string& table,
    const std::string& parameters, const std::string& insert,
    const std::function<void(qel::host::CFbStatement&, qel::host::CFbTransaction&, int)>& bind) {
    const std::string sql = "EXECUTE BLOCK (" + parameters +
                            ") AS\n"
                            "  DECLARE pk INTEGER;\n  DECLARE sec INTEGER;\n  DECLARE mships "
                            "INTEGER;\n  DECLARE dom INTEGER;\nBEGIN\n  pk = NEXT VALUE FOR " +
                            table + ";\n" + bench::bindingMembershipSQL(table) + insert + "\nEND";
    constexpr int kPerTransaction = 20000;
    for (int from = 0; from < count; from += kPerTransaction) {
        auto transaction = db.begin(qel::host::CFbAttachment::Access::Write);
        auto statement = db.prepare(*transaction, sql, "bench " + table);
        for (int i = from; i < std::min(count, from + kPerTransaction); ++i) {
            bind(*statement, *transaction, i);
            statement->execute(*transaction);
        }
        statement.reset();
        transaction->commit();
    }
}

// DHCPv6 bindings [0, count) as a DHCPv6 server commits them: ia_na addresses (IAID 1) in the
// stored form on the relay of their link, commits spread over the last half hour with hour-long
// leases, the pool of the link, each binding a member of Administrators as the DHCPv4 ones are.
void storeBindings6(qel::host::CFbAttachment& db, int count, int64_t stamp,
                    const std::map<std::string, int64_t>& poolOids) {
    const std::string duration = std::to_string(kLeaseDuration);
    insertMembers(
        db, count, "dhcp_abindings6",
        "ADDR VARCHAR(39) = ?, RELAY VARCHAR(39) = ?, DUID VARCHAR(64) = ?, STAMP BIGINT = ?, "
        "POOL BIGINT = ?",
        "  INSERT INTO dhcp_abindings6 (PK, OID, MOD_TIME, SECURED_REF, SECURED_REF_CL,\n"
        "      BOOT_PROTO, FIXED, TID_TYPE, TID, RELAY, IPADDR, LEASE_COMMIT, LEASE_EXPIRE,\n"
        "      POOL_OID, POLICIES, CLIENT_ID, IAID, IATYPE, LEASE_DURATION, ACCOUNT_OID)\n"
        "    VALUES (:pk, (:pk + 100) * 16, :STAMP, :sec, 'CPrstSecuredObjectImpl[simple]',\n"
        "      'dhcpv6', 0, 0, '', :RELAY, :ADDR, :STAMP, :STAMP + " +
            duration + ", :POOL, '', :DUID, 1, 1, " + duration + ", 0);",
        [&](qel::host::CFbStatement& statement, qel::host::CFbTransaction& transaction, int i) {
            unsigned char address[16], relay[16], duid[kDuidSize];
            address6Of(i, address);
            address6Of(i, relay, 1);
            duidOf(i, duid);
            const auto pool = poolOids.find("net6-" + std::to_string(i / kPerLink6));
            statement.bind(0, address6Text(address, true), transaction);
            statement.bind(1, address6Text(relay, true), transaction);
            statement.bind(2, qel::CHexStore(duid, kDuidSize, "-").string(), transaction);
            statement.bind(3, std::to_string(stamp - i % 1800), transaction);
            statement.bind(4, std::to_string(pool == poolOids.end() ? 0 : pool->second),
                           transaction);
        });
}

// The DHCPACK that granted binding i through its relay: the address, the relay's router and
// mask, the lease's timers, the server's identifier, the client's identifier and the relay
// agent information the relay added.
std::string ackOf(int i) {
    unsigned char p[300] = {};
    p[0] = kBootReply;
    p[1] = kHtypeEthernet;
    p[2] = 6;
    const uint32_t xid = htonl(static_cast<uint32_t>(i) * 2654435761u);
    std::memcpy(p + 4, &xid, 4);
    const uint32_t yiaddr = htonl(addressOf(i));
    const uint32_t relay = htonl((addressOf(i) & 0xFFFFFF00u) | 1u);
    std::memcpy(p + 16, &yiaddr, 4);
    std::memcpy(p + 24, &relay, 4);
    macOf(i, p + 28);
    const unsigned char cookie[4] = {99, 130, 83, 99};
    std::memcpy(p + 236, cookie, 4);
    size_t at = kOptionsAt;
    auto option = [&](uint8_t code, std::initializer_list<unsigned char> bytes) {
        p[at++] = code;
        p[at++] = static_cast<unsigned char>(bytes.size());
        for (unsigned char b : bytes)
            p[at++] = b;
    };
    const unsigned char* r = reinterpret_cast<const unsigned char*>(&relay);
    option(kOptMessageType, {kAck});
    option(kOptServerId, {127, 0, 0, 1});
    option(kOptLeaseTime, {0, 0, kLeaseDuration >> 8, kLeaseDuration & 0xFF});
    option(kOptRenewalTime, {0, 0, (kLeaseDuration / 2) >> 8, (kLeaseDuration / 2) & 0xFF});
    option(kOptRebindingTime,
           {0, 0, (kLeaseDuration * 7 / 8) >> 8, (kLeaseDuration * 7 / 8) & 0xFF});
    option(kOptSubnetMask, {255, 255, 255, 0});
    option(kOptRouter, {r[0], r[1], r[2], r[3]});
    unsigned char mac[6];
    macOf(i, mac);
    option(kOptClientId, {kHtypeEthernet, mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]});
    // Relay agent information: circuit id "port" and the relay's number.
    option(kOptRelayInfo, {kSubCircuitId, 6, 'p', 'o', 'r', 't',
                           static_cast<unsigned char>(i / 250 % 250 / 10 + '0'),
                           static_cast<unsigned char>(i / 250 % 10 + '0')});
    p[at++] = kOptEnd;
    // The record keeps the bytes in the hex store's text form.
    return qel::CHexStore(p, sizeof p, "-").string();
}

// The 'request/ack' packet of each binding in [0, count), found by the client identifier both
// as primary and as secondary id (the hardware form), a member of Administrators as the
// bindings are, committed with its binding.
void storeAcks(qel::host::CFbAttachment& db, int count, int64_t stamp) {
    insertMembers(
        db, count, "dhcp_pkts4",
        "ID VARCHAR(64) = ?, RAW BLOB SUB_TYPE 0 = ?, PKEY VARCHAR(40) = ?, STAMP BIGINT = ?",
        "  INSERT INTO dhcp_pkts4 (PK, OID, MOD_TIME, SECURED_REF, SECURED_REF_CL, PKT_TYPE, PKT,\n"
        "      PRIMARY_ID, SECONDARY_ID, ACCOUNT_OID, PKT_KEY)\n"
        "    VALUES (:pk, (:pk + 100) * 16, :STAMP, :sec, 'CPrstSecuredObjectImpl[simple]',\n"
        "      'request/ack', :RAW, :ID, :ID, 0, :PKEY);",
        [&](qel::host::CFbStatement& statement, qel::host::CFbTransaction& transaction, int i) {
            const std::string id = clientIdOf(i);
            statement.bind(0, id, transaction);
            statement.bind(1, ackOf(i), transaction);
            statement.bind(2,
                           CPrstPkt::keyOf("request/ack", qel::CHexStore(id), qel::CHexStore(id)),
                           transaction);
            statement.bind(3, std::to_string(stamp - i % 1800), transaction);
        });
}

uint16_t freePort(int family) {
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

/// A server (qelhost unless told) or a tool as a child process adding its standard error to a
/// file; it inherits the calling thread's network namespace.
class Host {
public:
    Host(const std::vector<std::string>& args, const std::string& log)
        : Host(QEL_QELHOST, args, log) {}
    Host(const std::string& program, const std::vector<std::string>& args, const std::string& log)
        : _log(log) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        std::vector<std::string> all = {program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (_pid < 0)
            throw std::runtime_error("cannot start " + program);
    }
    ~Host() {
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            wait();
        }
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    /// Waits until the log holds every line; false when the host ends first.
    bool waitForLines(const std::vector<std::string>& lines) {
        for (;;) {
            std::ifstream in(_log);
            std::stringstream text;
            text << in.rdbuf();
            bool all = true;
            for (const std::string& line : lines)
                all = all && text.str().find(line + "\n") != std::string::npos;
            if (all)
                return true;
            int status = 0;
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    int wait() {
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    /// User and system CPU time of the host so far, in seconds.
    double cpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(_pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The fields after the command's closing parenthesis; utime and stime are 14 and 15.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int n = 3; n <= 15 && fields >> field; ++n)
            if (n >= 14)
                ticks += std::stod(field);
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    /// The host's read calls on files so far (its database's page reads among them; a
    /// socket's receives are not counted).
    int64_t fileReads() const {
        std::ifstream in("/proc/" + std::to_string(_pid) + "/io");
        std::string name;
        int64_t value = 0;
        while (in >> name >> value)
            if (name == "syscr:")
                return value;
        return 0;
    }
    std::string log() const {
        std::ifstream in(_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string _log;
    pid_t _pid = -1;
};

/// A folder with the host's configuration and a database of `count` bindings, and the host
/// serving from it.
class Server {
public:
    /// With `onServer` the database, once filled, moves to a Firebird server of the
    /// benchmark's own on loopback, which the host then reaches over the wire.
    explicit Server(int count, bool onServer = false) : _count(count), _folder("qel-lq-bench") {
        for (const char* dir : {"plugins", "dbonly", "storage"})
            fs::create_directory(_folder.path(dir));
        fs::create_symlink(QEL_DB_PLUGIN, _folder.path("plugins/qeldatabase.so"));
        fs::create_symlink(QEL_DB_PLUGIN, _folder.path("dbonly/qeldatabase.so"));
        fs::create_symlink(std::string(QEL_PLUGIN_DIR) + "/libbindprobe.so",
                           _folder.path("plugins/bindprobe.so"));
        _dbFolder = _folder.path("db");
        if (onServer) {
            _database = std::make_unique<qel::host::test::FbServerProcess>();
            if (!_database->start())
                throw std::runtime_error("the database server did not start");
            _dbFolder = _database->dataFolder();
            _connection = qel::host::CFbConnection::server(
                _database->hostname(), qel::host::test::FbServerProcess::kUser,
                _database->password());
        }
        _port = freePort(4);
        _port6 = freePort(6);
        std::string text = "system.index=1\nsystem.storage.path=" + _folder.path("storage") +
                           "\nsystem.db.path=" + _dbFolder + "\nsystem.db.name=leases\n";
        if (onServer)
            text += "system.db.hostname=" + _database->hostname() + "\nsystem.db.user=" +
                    qel::host::test::FbServerProcess::kUser + "\nsystem.db.password=" +
                    storedPassword() + "\n";
        for (int family : {4, 6}) {
            const std::string prefix = family == 4 ? "ipv4.dhcpv4." : "ipv6.dhcpv6.";
            text += prefix + "listen.address=" + (family == 4 ? "127.0.0.1" : "::1") + "\n" +
                    prefix + "listen.port=" + std::to_string(family == 4 ? _port : _port6) + "\n" +
                    prefix + "options.specfile=" + QEL_DHCP_SPEC_DIR + "/options" +
                    std::to_string(family) + ".specfile\n";
        }
        const std::string config = _folder.write("qel.conf", text);
        {
            Host once({"--config", config, "--plugins", _folder.path("dbonly"), "--once"},
                      _folder.path("once.log"));
            if (once.wait() != 0)
                throw std::runtime_error("qelhost --once failed: " + once.log());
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
        _host = std::make_unique<Host>(
            std::vector<std::string>{"--config", config, "--plugins", _folder.path("plugins")},
            _folder.path("host.log"));
        if (!_host->waitForLines({"(info) host: DHCPv4 front end reads the stored records.",
                                  "(info) host: DHCPv6 front end reads the stored records."}))
            throw std::runtime_error("qelhost did not start: " + _host->log());
    }

    int count() const { return _count; }
    uint16_t port() const { return _port; }
    uint16_t port6() const { return _port6; }

private:
    /// The DHCPv6 pools through their classes, then the bindings, each in the pool of its link.
    void storeDHCPv6(int count) {
        {
            qel::test::TestController master;
            const auto plugin = _openCatalogued(master);
            bench::storePoolsAndFirstHost(master, pools6(count), 0, 6);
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
        if (!fs::exists(catalogues)) {
            fs::create_directory(catalogues);
            for (const char* name : {"sql_statements.spec", "sql_table_groups.spec"})
                fs::copy_file(std::string(QEL_HOST_DB_DIR) + "/" + name, catalogues + "/" + name);
        }
        master.settings().set("system.db.path", _dbFolder);
        master.settings().set("system.storage.path", catalogues);
        master.settings().set("system.db.name", "leases");
        auto plugin = std::make_unique<qel::test::TestFacadePlugin>(
            [&master, this] {
                return std::make_unique<qel::host::CFbFacade>(&master, _connection);
            });
        CMasterController::PluginList plugins{plugin.get()};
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
            bench::storePoolsAndFirstHost(master, pools4(count), kFirstOID);
        }
        bool created = false;
        auto db = qel::host::CFbDatabase::open(_connection, _dbFolder, "leases", created);
        // IPADDR is '010.<a>.<b>.<c>' with each part in three digits.
        const std::string script = bench::intoPoolsSQL(
            "'net-' || CAST(SUBSTRING(B.IPADDR FROM 5 FOR 3) AS INTEGER) || '-' || "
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

public:
    Host& host() { return *_host; }
    /// User and system CPU time of the database server so far, in seconds; 0 when embedded.
    double databaseCpuSeconds() const {
        if (_database == nullptr)
            return 0;
        std::ifstream in("/proc/" + std::to_string(_database->pid()) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i >= 14)
                ticks += std::stod(field);
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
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
    std::unique_ptr<Host> _host;
};

Server& serverFor(int count, bool onServer = false) {
    static std::map<std::pair<int, bool>, std::unique_ptr<Server>> servers;
    auto& slot = servers[{count, onServer}];
    if (!slot)
        slot = std::make_unique<Server>(count, onServer);
    return *slot;
}

enum class Kind { Address, ClientId, Mac, Address6, ClientId6, Unbound4, Unbound6, Free4, Free6 };

bool dhcpv6(Kind kind) {
    return kind == Kind::Address6 || kind == Kind::ClientId6 || kind == Kind::Unbound6 ||
           kind == Kind::Free6;
}
/// What an answer must tell: the binding active, the address unknown, or unassigned.
enum class Answer { Active, Unknown, Unassigned };
Answer expected(Kind kind) {
    if (kind == Kind::Unbound4 || kind == Kind::Unbound6)
        return Answer::Unknown;
    if (kind == Kind::Free4 || kind == Kind::Free6)
        return Answer::Unassigned;
    return Answer::Active;
}
bool unbound(Kind kind) {
    return expected(kind) != Answer::Active;
}
// The host part of the address beside binding i's that no pool holds, and of the one in its
// pool that nobody holds.
constexpr uint32_t kUnboundHost = 254;
constexpr uint32_t kFreeHost = 252;

constexpr uint8_t kLeaseQuery6 = 14;
constexpr uint8_t kLeaseQueryReply6 = 15;
constexpr uint16_t kOpt6ClientId = 1;
constexpr uint16_t kOpt6IAAddress = 5;
constexpr uint16_t kOpt6StatusCode = 13;
constexpr uint16_t kOpt6LeaseQuery = 44;
constexpr uint16_t kOpt6ClientData = 45;
constexpr int kStatus6NotConfigured = 9;
constexpr uint8_t kQuery6ByAddress = 1;
constexpr uint8_t kQuery6ByClientId = 2;
constexpr size_t kOptions6At = 4;

/// Where a requestor sends from and to.
struct Endpoints {
    std::string local;      // the requestor's address (DHCPv4: the relay's, its giaddr)
    uint16_t localPort = 0; // 0 for any
    std::string server;
    uint16_t port = 0;
};

/// The requestor. DHCPv4: a relay agent's DHCPLEASEQUERY, giaddr its own address; DHCPv6: a
/// LEASEQUERY naming the requestor by its own DUID. Unless told, from 127.0.0.9 or ::1 to the
/// host on loopback.
class Requestor {
public:
    Requestor(int family, uint16_t port, bool withPackets)
        : Requestor(family,
                    family == 6 ? Endpoints{"::1", 0, "::1", port}
                                : Endpoints{kRelay, 0, "127.0.0.1", port},
                    withPackets) {}
    Requestor(int family, const Endpoints& at, bool withPackets)
        : _family(family), _withPackets(withPackets) {
        _fd = ::socket(family == 4 ? AF_INET : AF_INET6, SOCK_DGRAM, 0);
        if (family == 6) {
            sockaddr_in6 local{};
            local.sin6_family = AF_INET6;
            local.sin6_port = htons(at.localPort);
            ::inet_pton(AF_INET6, at.local.c_str(), &local.sin6_addr);
            if (::bind(_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
                throw std::runtime_error("cannot bind the requestor");
            _server6.sin6_family = AF_INET6;
            ::inet_pton(AF_INET6, at.server.c_str(), &_server6.sin6_addr);
            _server6.sin6_port = htons(at.port);
            return;
        }
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(at.localPort);
        ::inet_pton(AF_INET, at.local.c_str(), &local.sin_addr);
        if (::bind(_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            throw std::runtime_error("cannot bind the requestor");
        _server.sin_family = AF_INET;
        ::inet_pton(AF_INET, at.server.c_str(), &_server.sin_addr);
        _server.sin_port = htons(at.port);
        _giaddr = local.sin_addr.s_addr;
    }
    ~Requestor() { ::close(_fd); }
    /// A DHCPv6 answer without a status code tells success (RFC 8415 section 21.13), as
    /// dhcpd answers an unassigned address; the host's answers must carry it.
    void takeAbsentStatusAsSuccess() { _absentIsSuccess = true; }
    Requestor(const Requestor&) = delete;
    Requestor& operator=(const Requestor&) = delete;

    /// Sends the query for binding i.
    void send(Kind kind, int i, uint32_t xid) {
        if (_family == 6) {
            _send6(kind, i, xid);
            return;
        }
        unsigned char packet[300] = {};
        packet[0] = kBootRequest;
        std::memcpy(packet + 4, &xid, 4);
        std::memcpy(packet + 24, &_giaddr, 4);
        const uint32_t address = htonl(addressOf(i));
        unsigned char mac[6];
        macOf(i, mac);
        size_t at = kOptionsAt;
        const unsigned char cookie[4] = {99, 130, 83, 99};
        std::memcpy(packet + 236, cookie, 4);
        packet[at++] = kOptMessageType;
        packet[at++] = 1;
        packet[at++] = kLeaseQuery;
        if (kind == Kind::Address) {
            std::memcpy(packet + 12, &address, 4);
        } else if (kind == Kind::Unbound4 || kind == Kind::Free4) {
            const uint32_t beside = htonl((addressOf(i) & 0xFFFFFF00u) |
                                          (kind == Kind::Free4 ? kFreeHost : kUnboundHost));
            std::memcpy(packet + 12, &beside, 4);
        } else if (kind == Kind::ClientId) {
            packet[at++] = kOptClientId;
            packet[at++] = 7;
            packet[at++] = kHtypeEthernet;
            std::memcpy(packet + at, mac, 6);
            at += 6;
        } else {
            packet[1] = kHtypeEthernet;
            packet[2] = 6;
            std::memcpy(packet + 28, mac, 6);
        }
        // Lease time, client identifier and relay agent information, as requestors ask.
        const unsigned char wanted[] = {kOptParameters, 3, 51, 61, 82};
        std::memcpy(packet + at, wanted, sizeof wanted);
        at += sizeof wanted;
        packet[at++] = kOptEnd;
        ::sendto(_fd, packet, at, 0, reinterpret_cast<sockaddr*>(&_server), sizeof _server);
    }

    /// Waits up to 10 s for the answer to one of the queries in flight (xid and binding), and
    /// takes that query off them as `i`; an empty text when the answer tells what `expect`
    /// says (binding i active, or the address beside it unknown or unassigned), else what is
    /// wrong.
    std::string receive(std::vector<std::pair<uint32_t, int>>& inFlight, int& i,
                        Answer expect = Answer::Active) {
        unsigned char answer[1500];
        for (;;) {
            pollfd ready{_fd, POLLIN, 0};
            if (::poll(&ready, 1, 10000) <= 0)
                return "no answer within 10 s";
            const ssize_t n = ::recv(_fd, answer, sizeof answer, 0);
            if (n < static_cast<ssize_t>(_family == 4 ? kOptionsAt : kOptions6At))
                continue;
            uint32_t xid = 0;
            if (_family == 4)
                std::memcpy(&xid, answer + 4, 4);
            else
                xid = (static_cast<uint32_t>(answer[1]) << 16) |
                      (static_cast<uint32_t>(answer[2]) << 8) | answer[3];
            const auto query = std::find_if(inFlight.begin(), inFlight.end(),
                                            [xid](const auto& q) { return q.first == xid; });
            if (query == inFlight.end())
                continue;
            i = query->second;
            inFlight.erase(query);
            if (expect != Answer::Active)
                return _family == 4 ? _checkUnknown(answer, static_cast<size_t>(n), expect)
                                    : _checkUnknown6(answer, static_cast<size_t>(n), expect,
                                                     _absentIsSuccess);
            return _family == 4 ? _check(answer, static_cast<size_t>(n), i)
                                : _check6(answer, static_cast<size_t>(n), i);
        }
    }

private:
    // The query's transaction id is the low 24 bits of xid.
    void _send6(Kind kind, int i, uint32_t xid) {
        unsigned char packet[128];
        size_t at = 0;
        packet[at++] = kLeaseQuery6;
        packet[at++] = static_cast<unsigned char>(xid >> 16);
        packet[at++] = static_cast<unsigned char>(xid >> 8);
        packet[at++] = static_cast<unsigned char>(xid);
        const auto header = [&](uint16_t code, size_t length) {
            packet[at++] = static_cast<unsigned char>(code >> 8);
            packet[at++] = static_cast<unsigned char>(code);
            packet[at++] = static_cast<unsigned char>(length >> 8);
            packet[at++] = static_cast<unsigned char>(length);
        };
        // The requestor's own DUID-LL.
        const unsigned char own[kDuidSize] = {0, 3, 0, 1, 0x02, 0xff, 0, 0, 0, 9};
        header(kOpt6ClientId, sizeof own);
        std::memcpy(packet + at, own, sizeof own);
        at += sizeof own;
        // Query type, link address (none: any link), the query's own option.
        const bool byAddress =
            kind == Kind::Address6 || kind == Kind::Unbound6 || kind == Kind::Free6;
        header(kOpt6LeaseQuery, 17 + 4 + (byAddress ? 24 : kDuidSize));
        packet[at++] = byAddress ? kQuery6ByAddress : kQuery6ByClientId;
        std::memset(packet + at, 0, 16);
        at += 16;
        if (byAddress) {
            header(kOpt6IAAddress, 24);
            address6Of(i, packet + at,
                       kind == Kind::Unbound6 ? static_cast<int>(kUnboundHost)
                       : kind == Kind::Free6  ? static_cast<int>(kFreeHost)
                                              : -1);
            at += 16;
            std::memset(packet + at, 0, 8);
            at += 8;
        } else {
            header(kOpt6ClientId, kDuidSize);
            duidOf(i, packet + at);
            at += kDuidSize;
        }
        ::sendto(_fd, packet, at, 0, reinterpret_cast<sockaddr*>(&_server6), sizeof _server6);
    }

    // A LEASEQUERY-REPLY without a failing status whose client data names the binding's DUID
    // and address with a valid lifetime left.
    static std::string _check6(const unsigned char* answer, size_t n, int i) {
        if (answer[0] != kLeaseQueryReply6)
            return "not a LEASEQUERY-REPLY";
        const auto code = [](const unsigned char* o) { return (o[0] << 8) | o[1]; };
        const auto length = [](const unsigned char* o) {
            return static_cast<size_t>((o[2] << 8) | o[3]);
        };
        unsigned char address[16], duid[kDuidSize];
        address6Of(i, address);
        duidOf(i, duid);
        for (size_t o = kOptions6At; o + 4 <= n && o + 4 + length(answer + o) <= n;
             o += 4 + length(answer + o)) {
            if (code(answer + o) == kOpt6StatusCode && length(answer + o) >= 2 &&
                (answer[o + 4] != 0 || answer[o + 5] != 0)) {
                // With the status's message, its printable characters.
                std::string text;
                for (size_t m = o + 6; m < o + 4 + length(answer + o); ++m)
                    if (answer[m] >= 0x20 && answer[m] < 0x7f)
                        text += static_cast<char>(answer[m]);
                return "status " + std::to_string((answer[o + 4] << 8) | answer[o + 5]) + " '" +
                       text + "'";
            }
            if (code(answer + o) != kOpt6ClientData)
                continue;
            bool ofClient = false, bound = false;
            const size_t end = o + 4 + length(answer + o);
            for (size_t d = o + 4; d + 4 <= end && d + 4 + length(answer + d) <= end;
                 d += 4 + length(answer + d)) {
                const unsigned char* body = answer + d + 4;
                if (code(answer + d) == kOpt6ClientId && length(answer + d) == kDuidSize)
                    ofClient = std::memcmp(body, duid, kDuidSize) == 0;
                if (code(answer + d) == kOpt6IAAddress && length(answer + d) >= 24 &&
                    std::memcmp(body, address, 16) == 0)
                    bound = (body[20] | body[21] | body[22] | body[23]) != 0;
            }
            if (!ofClient)
                return "client data of another DUID";
            return bound ? std::string() : "no valid address of the binding";
        }
        return "no client data";
    }

    // A LEASEQUERY-REPLY without client data whose status is NotConfigured (unknown) or
    // Success (unassigned).
    static std::string _checkUnknown6(const unsigned char* answer, size_t n, Answer expect,
                                      bool absentIsSuccess) {
        if (answer[0] != kLeaseQueryReply6)
            return "not a LEASEQUERY-REPLY";
        int status = -1;
        for (size_t o = kOptions6At; o + 4 <= n;) {
            const uint16_t code = static_cast<uint16_t>((answer[o] << 8) | answer[o + 1]);
            const size_t length = static_cast<size_t>((answer[o + 2] << 8) | answer[o + 3]);
            if (o + 4 + length > n)
                break;
            if (code == kOpt6ClientData)
                return "client data for an unbound address";
            if (code == kOpt6StatusCode && length >= 2)
                status = (answer[o + 4] << 8) | answer[o + 5];
            o += 4 + length;
        }
        const int wanted = expect == Answer::Unknown ? kStatus6NotConfigured : 0;
        if (status < 0 && absentIsSuccess)
            status = 0;
        return status == wanted ? std::string() : "status " + std::to_string(status);
    }

    // A DHCPLEASEUNKNOWN, or a DHCPLEASEUNASSIGNED.
    static std::string _checkUnknown(const unsigned char* answer, size_t n, Answer expect) {
        if (answer[0] != kBootReply)
            return "not a reply";
        for (size_t o = kOptionsAt; o + 2 < n && answer[o] != kOptEnd;
             o += answer[o] == 0 ? 1 : 2 + answer[o + 1])
            if (answer[o] == kOptMessageType)
                return expect == Answer::Unknown
                           ? (answer[o + 2] == kLeaseUnknown ? std::string() : "not DHCPLEASEUNKNOWN")
                           : (answer[o + 2] == kLeaseUnassigned ? std::string()
                                                                : "not DHCPLEASEUNASSIGNED");
        return "no message type";
    }

    std::string _check(const unsigned char* answer, size_t n, int i) const {
        const uint32_t address = htonl(addressOf(i));
        unsigned char mac[6];
        macOf(i, mac);
        if (answer[0] != kBootReply)
            return "not a reply";
        if (std::memcmp(answer + 12, &address, 4) != 0)
            return "ciaddr is not the binding's address";
        if (answer[1] != kHtypeEthernet || answer[2] != 6 || std::memcmp(answer + 28, mac, 6))
            return "chaddr is not the binding's hardware address";
        int type = -1;
        bool relayInfo = false;
        for (size_t o = kOptionsAt; o + 2 < n && answer[o] != kOptEnd;
             o += answer[o] == 0 ? 1 : 2 + answer[o + 1]) {
            if (answer[o] == kOptMessageType)
                type = answer[o + 2];
            relayInfo = relayInfo || answer[o] == kOptRelayInfo;
        }
        if (type < 0)
            return "no message type";
        if (type != kLeaseActive)
            return "not DHCPLEASEACTIVE";
        // The stored acknowledgement's relay agent information, as asked for.
        if (_withPackets && !relayInfo)
            return "no relay agent information from the stored packet";
        return std::string();
    }

    int _family;
    int _fd = -1;
    sockaddr_in _server{};
    sockaddr_in6 _server6{};
    uint32_t _giaddr = 0;
    bool _withPackets = false;
    bool _absentIsSuccess = false;
};

// The server `make` returns, or none when it cannot start: the benchmark is skipped with why.
template <class Make>
auto started(benchmark::State& state, const Make& make) -> decltype(&make()) {
    try {
        return &make();
    } catch (qel::CException& e) {
        state.SkipWithError((e.text() + " " + e.reason().text() + " (" + e.method() + ")").c_str());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    return nullptr;
}

/// Queries of the benchmark's kind through `requestor` to `server`, which holds `count`
/// bindings, every answer checked; the first time for the server and family, as many queries of
/// each of `warmKinds` first, and with `wholeTable` the first of them for every binding.
/// Reported: answers per second, and per answer the server's CPU time and read calls on files as
/// `who`_cpu_us_per_answer and `who`_reads_per_answer.
void askAndCheck(benchmark::State& state, Requestor& requestor, const Host& server, int count,
                 const std::vector<Kind>& warmKinds, bool wholeTable, const char* who,
                 const Server* database = nullptr) {
    const Kind kind = static_cast<Kind>(state.range(1));
    // Up to `window` queries in flight, as relays that do not wait for each other send them.
    const size_t window = static_cast<size_t>(state.range(2));
    std::vector<std::pair<uint32_t, int>> inFlight;
    // A fixed step through the table, co-prime with its size, reaches every part of it.
    const int64_t step = 7919;
    int64_t next = 0;
    // Within DHCPv6's 24 bits.
    static uint32_t xid = 0;
    if (xid >= 0xFFFF00u)
        xid = 0;
    const auto ask = [&](Kind of) {
        next = (next + step) % count;
        requestor.send(of, static_cast<int>(next), ++xid);
        inFlight.emplace_back(xid, static_cast<int>(next));
    };
    // The server's caches first hold what a server's hold after a while of answering: as many
    // queries of each kind, from a part of the table no benchmark starts at. A server that has
    // run a while has read every binding (each client renews every half lease), and so has its
    // database's page cache where the cache can hold them: with `wholeTable`, the first kind
    // asks for every binding once.
    static std::set<std::pair<const Host*, bool>> warm;
    if (warm.insert({&server, dhcpv6(kind)}).second) {
        for (Kind each : warmKinds) {
            next = count * 6 / 7;
            int64_t n = envCount("QEL_BENCH_QUERIES", 20000);
            if (wholeTable && each == warmKinds.front())
                n = std::max<int64_t>(n, count);
            for (; n > 0 || !inFlight.empty();) {
                for (; n > 0 && inFlight.size() < 8; --n)
                    ask(each);
                int i = 0;
                if (const std::string wrong = requestor.receive(inFlight, i); !wrong.empty()) {
                    state.SkipWithError(
                        ("warming, binding " + std::to_string(i) + ": " + wrong).c_str());
                    return;
                }
            }
        }
    }
    // Each benchmark starts at its own place, so that none asks for the bindings another just read.
    next = count * (2 * (static_cast<int64_t>(kind) % 3) + (window > 1 ? 1 : 0)) / 7;
    int64_t asked = 0;
    std::string wrong;
    int i = 0;
    const auto fail = [&] {
        state.SkipWithError(("binding " + std::to_string(i) + ": " + wrong).c_str());
    };
    const double cpuBefore = server.cpuSeconds();
    const double databaseBefore = database != nullptr ? database->databaseCpuSeconds() : 0;
    const int64_t readsBefore = server.fileReads();
    for (auto _ : state) {
        for (; inFlight.size() < window; ++asked)
            ask(kind);
        wrong = requestor.receive(inFlight, i, expected(kind));
        if (!wrong.empty()) {
            fail();
            break;
        }
    }
    while (wrong.empty() && !inFlight.empty())
        if (wrong = requestor.receive(inFlight, i, expected(kind)); !wrong.empty())
            fail();
    if (!wrong.empty())
        return;
    const double cpu = server.cpuSeconds() - cpuBefore;
    const double reads = static_cast<double>(server.fileReads() - readsBefore);
    const double answers = static_cast<double>(std::max<int64_t>(1, asked));
    state.SetItemsProcessed(state.iterations());
    state.counters[std::string(who) + "_cpu_us_per_answer"] =
        benchmark::Counter(cpu * 1e6 / answers);
    state.counters[std::string(who) + "_reads_per_answer"] = benchmark::Counter(reads / answers);
    if (database != nullptr)
        state.counters["dbserver_cpu_us_per_answer"] = benchmark::Counter(
            (database->databaseCpuSeconds() - databaseBefore) * 1e6 / answers);
}

// The host's database on a server: the host's CPU per answer, and the server's beside it.
void leaseQueryThroughHost(benchmark::State& state, bool onServer) {
    const int count = static_cast<int>(state.range(0));
    const Kind kind = static_cast<Kind>(state.range(1));
    Server* server =
        started(state, [count, onServer]() -> Server& { return serverFor(count, onServer); });
    if (server == nullptr)
        return;
    Requestor requestor(dhcpv6(kind) ? 6 : 4, dhcpv6(kind) ? server->port6() : server->port(),
                        std::getenv("QEL_BENCH_PACKETS") != nullptr);
    // Each family's whole table by the kind whose look-up reads the most of it: the bindings
    // and their memberships (DHCPv6 by address reads its clients' bindings too).
    askAndCheck(state, requestor, server->host(), count,
                dhcpv6(kind) ? std::vector<Kind>{Kind::Address6, Kind::ClientId6}
                             : std::vector<Kind>{Kind::ClientId, Kind::Address, Kind::Mac},
                true, "host", onServer ? server : nullptr);
}

void BM_LeaseQueryThroughHost(benchmark::State& state) {
    leaseQueryThroughHost(state, false);
}

void BM_LeaseQueryThroughHostOnServer(benchmark::State& state) {
    leaseQueryThroughHost(state, true);
}

/// The calling thread in a named network namespace for the guard's life.
class InNamespace {
public:
    explicit InNamespace(const std::string& name)
        : _own(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC)) {
        const int fd = ::open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        const bool entered = _own >= 0 && fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!entered) {
            if (_own >= 0)
                ::close(_own);
            throw std::runtime_error("cannot enter the network namespace " + name);
        }
    }
    ~InNamespace() {
        ::setns(_own, CLONE_NEWNET);
        ::close(_own);
    }
    InNamespace(const InNamespace&) = delete;
    InNamespace& operator=(const InNamespace&) = delete;

private:
    int _own;
};

/// Two network namespaces of this process's own, the peer server's and its requestor's, joined by
/// a veth pair, on benchmarking addresses (198.18.0.0/15, 2001:2::/48): dhcpd serves neither
/// family on loopback (it refuses the device type). Nothing is added to the namespace the
/// benchmark runs in. Removed with the object.
class PeerNetwork {
public:
    static constexpr const char* kServer4 = "198.18.0.1";
    static constexpr const char* kRequestor4 = "198.18.0.9";
    static constexpr const char* kServer6 = "2001:2::1";
    static constexpr const char* kRequestor6 = "2001:2::9";

    PeerNetwork() : _folder("qel-lq-net") {
        const std::string id = std::to_string(::getpid());
        _server = "qel-lq-" + id + "-s";
        _requestor = "qel-lq-" + id + "-r";
        _link = "qlq" + id + "s";
        const std::string other = "qlq" + id + "r";
        removeStale();
        try {
            for (const std::string& ns : {_server, _requestor}) {
                ip({"netns", "add", ns});
                _made.push_back(ns);
                // Addresses usable at once: no duplicate detection on a link of two.
                for (const char* conf : {"all", "default"})
                    ip({"netns", "exec", ns, "sysctl", "-qw",
                        std::string("net.ipv6.conf.") + conf + ".accept_dad=0"});
                ip({"-n", ns, "link", "set", "lo", "up"});
            }
            ip({"link", "add", _link, "netns", _server, "type", "veth", "peer", "name", other,
                "netns", _requestor});
            for (const auto& [ns, dev, v4, v6] :
                 {std::tuple<std::string, std::string, std::string, std::string>{
                      _server, _link, kServer4, kServer6},
                  {_requestor, other, kRequestor4, kRequestor6}}) {
                ip({"-n", ns, "addr", "add", v4 + "/24", "dev", dev});
                ip({"-n", ns, "addr", "add", v6 + "/64", "dev", dev, "nodad"});
                ip({"-n", ns, "link", "set", dev, "up"});
            }
        } catch (...) {
            remove();
            throw;
        }
    }
    ~PeerNetwork() { remove(); }
    PeerNetwork(const PeerNetwork&) = delete;
    PeerNetwork& operator=(const PeerNetwork&) = delete;

    const std::string& serverNamespace() const { return _server; }
    const std::string& requestorNamespace() const { return _requestor; }
    /// The server's interface.
    const std::string& link() const { return _link; }

private:
    void ip(const std::vector<std::string>& args) {
        Host tool("ip", args, _folder.path("ip.log"));
        if (tool.wait() != 0)
            throw std::runtime_error("ip " + args[0] + " " + args[1] + ": " + tool.log());
    }
    // The namespaces of a run that was killed before it could remove them: named after a
    // process that no longer runs.
    void removeStale() {
        DIR* folder = ::opendir("/run/netns");
        if (folder == nullptr)
            return;
        std::vector<std::string> stale;
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            char* end = nullptr;
            if (name.rfind("qel-lq-", 0) != 0)
                continue;
            const long pid = std::strtol(name.c_str() + 7, &end, 10);
            if (pid > 0 && (std::strcmp(end, "-s") == 0 || std::strcmp(end, "-r") == 0) &&
                ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                stale.push_back(name);
        }
        ::closedir(folder);
        for (const std::string& ns : stale)
            removeNamespace(ns);
    }
    // Deleting a namespace deletes its end of the pair, and so the pair.
    void remove() {
        for (const std::string& ns : _made)
            removeNamespace(ns);
        _made.clear();
    }
    void removeNamespace(const std::string& ns) {
        Host tool("ip", {"netns", "delete", ns}, _folder.path("ip.log"));
        tool.wait();
    }

    qel::test::TemporaryFolder _folder;
    std::string _server, _requestor, _link;
    std::vector<std::string> _made;
};

PeerNetwork& peerNetwork() {
    static PeerNetwork network;
    return network;
}

// A time in the form a dhcpd leases file holds it (weekday, UTC date and time).
std::string leaseTime(int64_t seconds) {
    const time_t at = static_cast<time_t>(seconds);
    std::tm parts{};
    ::gmtime_r(&at, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%w %Y/%m/%d %H:%M:%S", &parts);
    return text;
}

/// A server's logging daemon for dhcpd: a datagram socket at `socketPath`, which dhcpd sees as
/// /dev/log. What dhcpd logs until it serves is added to `file`, the rest read and dropped, so
/// that each line costs dhcpd one send, as with a syslog daemon (a missing /dev/log would cost it
/// a new socket a line).
class LogSink {
public:
    LogSink(const std::string& socketPath, const std::string& file)
        : _fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)),
          _file(::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socketPath.size() >= sizeof address.sun_path || _fd < 0 || _file < 0 ||
            (std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1),
             ::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)) {
            closeAll();
            throw std::runtime_error("cannot make the log socket " + socketPath);
        }
        _thread = std::thread([this] { run(); });
    }
    ~LogSink() {
        _stop = true;
        _thread.join();
        closeAll();
    }
    LogSink(const LogSink&) = delete;
    LogSink& operator=(const LogSink&) = delete;

private:
    void run() {
        char line[4096];
        bool serving = false;
        while (!_stop) {
            pollfd ready{_fd, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const ssize_t n = ::recv(_fd, line, sizeof line - 1, 0);
            if (n <= 0 || serving)
                continue;
            line[n] = '\n';
            serving =
                std::string_view(line, static_cast<size_t>(n)).find("Server starting service.") !=
                std::string_view::npos;
            if (::write(_file, line, static_cast<size_t>(n) + 1) < 0)
                serving = true;
        }
    }
    void closeAll() {
        if (_fd >= 0)
            ::close(_fd);
        if (_file >= 0)
            ::close(_file);
    }

    int _fd;
    int _file;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

// dhcpd's mount namespace: a /dev of its own with the devices it opens and the log socket.
const char* const kDhcpdDevices = R"sh(socket=$1; shift
mount -t tmpfs -o mode=0755 tmpfs /dev &&
mknod -m 0666 /dev/null c 1 3 && mknod -m 0666 /dev/zero c 1 5 &&
mknod -m 0444 /dev/random c 1 8 && mknod -m 0444 /dev/urandom c 1 9 &&
: > /dev/log && mount --bind "$socket" /dev/log && exec "$@")sh";

/// dhcpd (QEL_BENCH_DHCPD) serving one family with the bindings the host's database holds for it,
/// from a configuration and leases file of its own: DHCPv4 the same addresses, hardware addresses,
/// client identifiers and host names in a pool per /24; DHCPv6 the same ia_na addresses, DUIDs and
/// IAIDs, with the pools' lifetimes, in a range per /64. Started in the server's namespace; ready
/// once it has kept every lease and serves.
class Peer {
public:
    Peer(const PeerNetwork& network, int count, int family)
        : _family(family), _folder("qel-lq-peer") {
        const int64_t stamp = now();
        std::ofstream config(_folder.path("dhcpd.conf")), leases(_folder.path("dhcpd.leases"));
        config << "allow leasequery;\nauthoritative;\ndefault-lease-time " << kLeaseDuration
               << ";\nmax-lease-time " << kLeaseDuration << ";\n";
        if (family == 4)
            write4(config, leases, count, stamp);
        else
            write6(config, leases, count, stamp);
        config.close();
        leases.close();
        if (!config || !leases)
            throw std::runtime_error("cannot write the dhcpd files in " + _folder.path());
        _log = std::make_unique<LogSink>(_folder.path("log"), _folder.path("dhcpd.log"));
        InNamespace in(network.serverNamespace());
        // In a mount namespace of its own (private: nothing reaches the system's), whose /dev has
        // the log socket; the shell ends in dhcpd itself, whose CPU time is counted.
        _dhcpd = std::make_unique<Host>(
            "unshare",
            std::vector<std::string>{
                "--mount", "--propagation", "private", "sh", "-c", kDhcpdDevices, "dhcpd",
                _folder.path("log"), std::getenv("QEL_BENCH_DHCPD"), "-" + std::to_string(family),
                "-f", "-q", "-cf", _folder.path("dhcpd.conf"), "-lf", _folder.path("dhcpd.leases"),
                "-pf", _folder.path("dhcpd.pid"), network.link()},
            _folder.path("dhcpd.log"));
        const std::string kept =
            "Wrote " + std::to_string(count) +
            (family == 4 ? " leases to leases file." : " NA, 0 TA, 0 PD leases to lease file.");
        if (!_dhcpd->waitForLines({kept, "Server starting service."}))
            throw std::runtime_error("dhcpd did not start with every lease: " + _dhcpd->log());
    }

    Host& host() { return *_dhcpd; }
    /// From the requestor's namespace; dhcpd answers a DHCPv4 relay at giaddr on the server
    /// port, a DHCPv6 requestor on the client port.
    Endpoints endpoints() const {
        return _family == 4 ? Endpoints{PeerNetwork::kRequestor4, 67, PeerNetwork::kServer4, 67}
                            : Endpoints{PeerNetwork::kRequestor6, 546, PeerNetwork::kServer6, 547};
    }

private:
    static std::string hex(const unsigned char* bytes, size_t size) {
        return qel::CHexStore(bytes, size, ":").string();
    }
    static void write4(std::ofstream& config, std::ofstream& leases, int count, int64_t stamp) {
        config << "subnet 198.18.0.0 netmask 255.255.255.0 { }\n";
        for (const bench::BenchPool& pool : pools4(count)) {
            // The /24 of the pool's relay.
            in_addr net{};
            ::inet_pton(AF_INET, pool.relay.c_str(), &net);
            net.s_addr &= htonl(0xFFFFFF00u);
            char text[INET_ADDRSTRLEN];
            config << "subnet " << ::inet_ntop(AF_INET, &net, text, sizeof text)
                   << " netmask 255.255.255.0 {\n  option routers " << pool.relay
                   << ";\n  pool { range " << pool.first << " " << pool.last << "; }\n}\n";
        }
        for (int i = 0; i < count; ++i) {
            const uint32_t address = htonl(addressOf(i));
            char text[INET_ADDRSTRLEN];
            unsigned char id[7] = {kHtypeEthernet};
            macOf(i, id + 1);
            const int64_t commit = stamp - i % 1800;
            leases << "lease " << ::inet_ntop(AF_INET, &address, text, sizeof text)
                   << " {\n  starts " << leaseTime(commit) << ";\n  ends "
                   << leaseTime(commit + kLeaseDuration) << ";\n  cltt " << leaseTime(commit)
                   << ";\n  binding state active;\n  next binding state free;\n"
                   << "  hardware ethernet " << hex(id + 1, 6) << ";\n  uid " << hex(id, 7)
                   << ";\n  client-hostname \"pc-" << i << "\";\n}\n";
        }
    }
    static void write6(std::ofstream& config, std::ofstream& leases, int count, int64_t stamp) {
        config << "preferred-lifetime 1800;\nsubnet6 2001:2::/64 { }\n";
        int link = 0;
        for (const bench::BenchPool& pool : pools6(count)) {
            unsigned char prefix[16];
            address6Of(kPerLink6 * link++, prefix, 0);
            config << "subnet6 " << address6Text(prefix, false) << "/64 { range6 " << pool.first
                   << " " << pool.last << "; }\n";
        }
        // The key of an ia_na is its IAID in the server's own byte order, then the DUID.
        leases << "authoring-byte-order "
               << (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? "little" : "big") << "-endian;\n";
        for (int i = 0; i < count; ++i) {
            const uint32_t iaid = 1;
            unsigned char key[4 + kDuidSize], address[16];
            std::memcpy(key, &iaid, 4);
            duidOf(i, key + 4);
            address6Of(i, address);
            char octal[5];
            leases << "ia-na \"";
            for (unsigned char byte : key) {
                std::snprintf(octal, sizeof octal, "\\%03o", byte);
                leases << octal;
            }
            const int64_t commit = stamp - i % 1800;
            leases << "\" {\n  cltt " << leaseTime(commit) << ";\n  iaaddr "
                   << address6Text(address, false)
                   << " {\n    binding state active;\n    preferred-life 1800;\n    max-life "
                   << kLeaseDuration << ";\n    ends " << leaseTime(commit + kLeaseDuration)
                   << ";\n  }\n}\n";
        }
    }

    int _family;
    qel::test::TemporaryFolder _folder;
    std::unique_ptr<LogSink> _log;
    std::unique_ptr<Host> _dhcpd;
};

Peer& peerFor(int count, int family) {
    PeerNetwork& network = peerNetwork();
    // After the network, so that every dhcpd ends before its namespace goes.
    static std::map<std::pair<int, int>, std::unique_ptr<Peer>> peers;
    auto& slot = peers[{count, family}];
    if (!slot)
        slot = std::make_unique<Peer>(network, count, family);
    return *slot;
}

// The same queries and checks through dhcpd, none relaxed. Its answers differ from the host's
// only in what the checks do not look at (and in leaving out the status of an unassigned
// address's DHCPv6 answer, which then tells success): its DHCPv6 lifetimes are the lease's
// whole ones, not those left (RFC 5007 lets the requestor subtract the last transaction's age), but that age
// (OPTION_CLT_TIME) is the transaction's own time since 1970; its DHCPv4 answers carry no relay
// agent information, as its leases hold none. dhcpd 4.4 answers a DHCPv6 query by client id with
// status UnknownQueryType, which the check reports, so its DHCPv6 caches are warmed by address
// only.
void BM_LeaseQueryThroughDhcpd(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const Kind kind = static_cast<Kind>(state.range(1));
    const int family = dhcpv6(kind) ? 6 : 4;
    Peer* peer = started(state, [count, family]() -> Peer& { return peerFor(count, family); });
    if (peer == nullptr)
        return;
    std::unique_ptr<Requestor> requestor;
    {
        InNamespace in(peerNetwork().requestorNamespace());
        requestor = std::make_unique<Requestor>(family, peer->endpoints(), false);
    }
    requestor->takeAbsentStatusAsSuccess();
    askAndCheck(state, *requestor, peer->host(), count,
                family == 6 ? std::vector<Kind>{Kind::Address6}
                            : std::vector<Kind>{Kind::Address, Kind::ClientId, Kind::Mac},
                false, "peer");
}

void arguments(benchmark::internal::Benchmark* b) {
    std::vector<int64_t> counts = {10000, 100000};
    if (std::getenv("QEL_BENCH_MILLION") != nullptr)
        counts.push_back(1000000);
    for (int64_t count : counts)
        for (Kind kind : {Kind::Address, Kind::ClientId, Kind::Mac, Kind::Address6, Kind::ClientId6,
                          Kind::Unbound4, Kind::Unbound6, Kind::Free4, Kind::Free6})
            for (int64_t window : {1, 8})
                if (window == 1 || !unbound(kind))
                    b->Args({count, static_cast<int64_t>(kind), window});
    b->ArgNames({"bindings", "by", "window"});
    b->Iterations(envCount("QEL_BENCH_QUERIES", 20000));
    b->UseRealTime();
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_LeaseQueryThroughHost)->Apply(arguments);
BENCHMARK(BM_LeaseQueryThroughHostOnServer)->Apply(arguments);
// The peer only when QEL_BENCH_DHCPD names its binary.
[[maybe_unused]] const bool kThroughDhcpd =
    std::getenv("QEL_BENCH_DHCPD") != nullptr &&
    benchmark::RegisterBenchmark("BM_LeaseQueryThroughDhcpd", BM_LeaseQueryThroughDhcpd)
            ->Apply(arguments) != nullptr;

} // namespace

BENCHMARK_MAIN();
