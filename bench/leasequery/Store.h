// bench/leasequery/Store.h
#pragma once
// The rows the benchmark stores in the host's database beside what its classes store: the
// bindings of each family as a server commits them and, when asked, each DHCPv4 binding's
// acknowledgement as its 'request/ack' packet.
#include "bench/BindingMembershipSQL.h"
#include "bench/leasequery/Bindings.h"
#include "class_a/standard/CHexStore.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"
#include "class_b/dhcp/dhcp_database/CPrstPkt.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbStatement.h"
#include "host/db/CFbTransaction.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace bench::leasequery {

// The bindings one script of bindingRows stores at most.
constexpr int kBindingsPerBlock = 50000;

/// DHCPv4 bindings [from, to) as a server commits them: addresses and relays in the stored
/// (zero-padded) form, a client identifier of type 1, commits spread over the last half hour with
/// hour-long leases, the commit as the modification time, each binding a member of Administrators
/// through a secured-object record of its own; a script of one EXECUTE BLOCK.
inline std::string bindingRows(int from, int to, int64_t stamp) {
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
)sql" + bindingMembershipSQL() +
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

/// Rows [0, count) of the table, each a member of Administrators as the bindings are, by an
/// EXECUTE BLOCK of the parameters (their declarations) whose INSERT takes the key :pk, :sec and
/// the parameters `bind` gives for row i; 20,000 a transaction.
inline void insertMembers(
    qel::host::CFbAttachment& db, int count, const std::string& table,
    const std::string& parameters, const std::string& insert,
    const std::function<void(qel::host::CFbStatement&, qel::host::CFbTransaction&, int)>& bind) {
    const std::string sql = "EXECUTE BLOCK (" + parameters +
                            ") AS\n"
                            "  DECLARE pk INTEGER;\n  DECLARE sec INTEGER;\n  DECLARE mships "
                            "INTEGER;\n  DECLARE dom INTEGER;\nBEGIN\n  pk = NEXT VALUE FOR " +
                            table + ";\n" + bindingMembershipSQL(table) + insert + "\nEND";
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

/// DHCPv6 bindings [0, count) as a server commits them: ia_na addresses (IAID 1) in the stored
/// form on the relay of their link, commits spread over the last half hour with hour-long
/// leases, the pool of the link (`poolOids` by name), each binding a member of Administrators as
/// the DHCPv4 ones are.
inline void storeBindings6(qel::host::CFbAttachment& db, int count, int64_t stamp,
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

/// The DHCPACK that granted binding i through its relay, in the hex store's text form: the
/// address, the relay's router and mask, the lease's timers, the server's identifier, the
/// client's identifier and the relay agent information the relay added.
inline std::string ackOf(int i) {
    unsigned char p[300] = {};
    p[0] = qel::BOOTREPLY;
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
    auto option = [&](uint32_t code, std::initializer_list<unsigned char> bytes) {
        p[at++] = static_cast<unsigned char>(code);
        p[at++] = static_cast<unsigned char>(bytes.size());
        for (unsigned char b : bytes)
            p[at++] = b;
    };
    const unsigned char* r = reinterpret_cast<const unsigned char*>(&relay);
    option(qel::DHO_DHCP_MESSAGE_TYPE, {qel::DHCPACK});
    option(qel::DHO_DHCP_SERVER_IDENTIFIER, {127, 0, 0, 1});
    option(qel::DHO_DHCP_LEASE_TIME, {0, 0, kLeaseDuration >> 8, kLeaseDuration & 0xFF});
    option(qel::DHO_DHCP_RENEWAL_TIME,
           {0, 0, (kLeaseDuration / 2) >> 8, (kLeaseDuration / 2) & 0xFF});
    option(qel::DHO_DHCP_REBINDING_TIME,
           {0, 0, (kLeaseDuration * 7 / 8) >> 8, (kLeaseDuration * 7 / 8) & 0xFF});
    option(qel::DHO_SUBNET_MASK, {255, 255, 255, 0});
    // The router (option 3).
    option(3, {r[0], r[1], r[2], r[3]});
    unsigned char mac[6];
    macOf(i, mac);
    option(qel::DHO_DHCP_CLIENT_IDENTIFIER,
           {kHtypeEthernet, mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]});
    // Relay agent information: circuit id "port" and the relay's number.
    option(qel::DHO_DHCP_AGENT_OPTIONS, {qel::RAI_CIRCUIT_ID, 6, 'p', 'o', 'r', 't',
                                         static_cast<unsigned char>(i / 250 % 250 / 10 + '0'),
                                         static_cast<unsigned char>(i / 250 % 10 + '0')});
    p[at++] = qel::DHO_END;
    return qel::CHexStore(p, sizeof p, "-").string();
}

/// The 'request/ack' packet of each binding in [0, count), found by the client identifier both
/// as primary and as secondary id (the hardware form), a member of Administrators as the
/// bindings are, committed with its binding.
inline void storeAcks(qel::host::CFbAttachment& db, int count, int64_t stamp) {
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
            statement.bind(
                2, qel::CPrstPkt::keyOf("request/ack", qel::CHexStore(id), qel::CHexStore(id)),
                transaction);
            statement.bind(3, std::to_string(stamp - i % 1800), transaction);
        });
}

} // namespace bench::leasequery
