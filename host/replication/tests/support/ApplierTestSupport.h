// host/replication/tests/support/ApplierTestSupport.h
#pragma once
// The host's console applying what a replication peer sends, on the host's own catalogue and
// the Firebird plug-in, for the tests that drive CReplicationApplier: the set-up, the records
// a peer sends, and every row, generator and published event read back.
#include "class_a/extended/CQuerySpec.h"
#include "class_a/oodb/CDBTagSpec.h"
#include "class_a/prst_generic/CPrstObjectEvent.h"
#include "class_a/standard/CTimeT.h"
#include "class_a/standard/qel_text.h"
#include "class_b/dhcp/leasecast/tests/support/GenericRecordsTest.h"
#include "class_b/dhcp/pulsewire/tests/support/PulsewireTestSupport.h"
#include "host/console/CReplicationApplier.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qel::host::test {

/// On the host's own catalogue, which the applier's sessions read, with both families'
/// option and vendor definitions, as the example configuration names them.
class ApplierTest : public leasecast::test::GenericRecordsTest {
protected:
    ApplierTest() {
        // Above the peers' indexes the tests send: of a peer's change made in the second this
        // host stored its object, the peer's stays.
        set("system.index", "9");
        _master.readSettings();
        writeHostCatalogues(_dir);
        const std::string dhcp = std::string(QEL_DHCP_SPEC_DIR) + "/";
        for (const char* family : {"ipv4.dhcpv4", "ipv6.dhcpv6"}) {
            const std::string digit = family[3] == '4' ? "4" : "6";
            set(std::string(family) + ".options.specfile", dhcp + "options" + digit + ".specfile");
            set(std::string(family) + ".vendors.specfile", dhcp + "vendors" + digit + ".specfile");
        }
    }
    static std::string code(const CConsoleReply& reply) {
        return reply.records.empty() ? "" : reply.records[0].getOr("code", "");
    }
    /// The reply's code, and its message after ": " when it has one.
    static std::string said(const CConsoleReply& reply) {
        const std::string message =
            reply.records.empty() ? "" : reply.records[0].getOr("message", "");
        return code(reply) + (message.empty() ? "" : ": " + message);
    }
};

/// The catalogue with the record of the statement's name given the statement's own text, as
/// a database folder's catalogue may hold it, in place of one made from its class's rows.
inline std::string withOwnStatement(std::string catalogue, const CDBTagSpec& statement) {
    const size_t start = catalogue.find("name=" + statement.tag() + "\n");
    EXPECT_NE(start, std::string::npos) << statement.tag();
    if (start == std::string::npos)
        return catalogue;
    const size_t end = catalogue.find("\n\n", start);
    std::string record = catalogue.substr(start, end - start);
    const auto line = [&](const std::string& key) {
        const size_t at = record.find("\n" + key + "=");
        return at == std::string::npos ? std::string() : record.substr(at + 1, record.find('\n', at + 1) - at);
    };
    const std::string kept = "name=" + statement.tag() + "\n" + line("group") +
                             "arg_names=" + statement.argNames() + "\narg_types=" +
                             statement.argTypes() + "\nstatement=" + statement.statement() +
                             "\n" + line("cursor_num");
    return catalogue.replace(start, end - start, kept.substr(0, kept.size() - 1));
}

/// A change made at the time (seconds since 1970), as a peer's writer stamps it.
inline std::string timedChange(const std::string& recordClass, const std::string& operation,
                               int64_t time, const std::string& query,
                               const std::string& object = "", int server = 3) {
    return "sync_" + recordClass + "\n_event_operation=" + operation +
           "\n_event_server=" + std::to_string(server) + "\n_event_time=" + CTimeT(time).dateUTC() +
           "\n" + query + object;
}

/// A new DHCPv4 binding's text as a peer's log carries it.
inline std::string peerBinding(const std::string& address, int64_t time) {
    const std::string zero = CTimeT(0).dateUTC();
    return timedChange("address_binding", "add", time, "query=131\nquery.IPADDR=" + address + "\n",
                       "client_id=01-02-00-00-00-00-07\ndomains=Administrators,All devices,"
                       "Observers\nfixed=true\nipaddr=" + address + "\nlease_commit=" + zero +
                           "\nlease_duration=3600\nlease_expire=" + zero + "\nmod_time=" +
                           CTimeT(time).dateUTC() + "\noid=1000007\npolicies=\nprotocol=dhcpv4\n"
                           "relay=10.0.0.1\nsource_account=0\nsource_pool=0\ntid=\ntid_type=0\n");
}

/// Every row of every user table, and every generator's value, as isql lists them.
inline std::string everyRow(const std::function<std::string(const std::string&)>& isql) {
    const std::string names =
        isql("SET HEADING OFF;\nSELECT 'T ' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
             "RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1;\nSELECT 'G ' || "
             "TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1;");
    std::string script = "SET LIST ON;\n";
    std::vector<std::string> lines;
    qel_text::split(names, lines, '\n');
    for (const std::string& line : lines) {
        const size_t last = line.find_last_not_of(' ');
        if (line.size() < 3 || last == std::string::npos)
            continue;
        const std::string name = line.substr(2, last - 1);
        script += line[0] == 'T' ? "SELECT '" + name + "' AS TNAME, t.* FROM " + name +
                                       " t ORDER BY 2;\n"
                                 : "SELECT '" + name + "' AS GNAME, GEN_ID(" + name +
                                       ", 0) AS GVALUE FROM RDB$DATABASE;\n";
    }
    return isql(script);
}

/// What the bus heard of the classes, an event a line.
inline std::string heard(const pulsewire::test::FakeBus& bus,
                         const std::vector<const char*>& classes = {"keyvalue",
                                                                    "address_binding"}) {
    std::string out;
    for (const char* recordClass : classes)
        for (const auto& e : bus.published(recordClass)) {
            const CPrstObjectEvent* event = CPrstObjectEvent::fromAppEvent(e);
            out += std::string(recordClass) + " " + e->type() + " " + std::to_string(e->server()) +
                   " " + e->instance() + " " + e->time().dateUTC();
            if (event != nullptr) {
                const CQuerySpec& spec = *event->querySpec().get();
                out += " family " + std::to_string(event->family()) + " kind " +
                       std::to_string(spec.kind());
                for (uint64_t i = 0; i < spec.names().count(); ++i)
                    out += " " + spec.names().arg(i) + "=" + spec.values().arg(i);
            }
            out += "\n";
        }
    return out;
}

} // namespace qel::host::test
