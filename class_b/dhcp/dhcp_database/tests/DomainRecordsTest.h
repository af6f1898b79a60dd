// class_b/dhcp/dhcp_database/tests/DomainRecordsTest.h
#pragma once
// The secured DHCP configuration records (policies, rules, failover and replication peers,
// option and vendor definitions) with stored domains: one fixture over every class, each
// class described by a traits entry (table, a valid text of its n-th record, the domains a
// text without "domains" gives it).
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/tests/support/DomainKeyCases.h"
#include "class_b/dhcp/dhcp_database/CPolicyRecord.h"
#include "class_b/dhcp/dhcp_database/CPrstFailoverPeer.h"
#include "class_b/dhcp/dhcp_database/CPrstOptionAttributes.h"
#include "class_b/dhcp/dhcp_database/CPrstReplicatePeer.h"
#include "class_b/dhcp/dhcp_database/CPrstRule.h"
#include "class_b/dhcp/dhcp_database/CPrstVendorAttributes.h"
#include "class_b/dhcp/dhcp_database/tests/support/DHCPFirebirdTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace qel::test {

template <class R> struct RecordTraits;

template <> struct RecordTraits<CPolicyRecord> {
    static std::string table(const CPrstDHCPContext* c) { return CPolicyRecord::policiesTable(c); }
    static std::string text(int n) { return "name=policy-" + std::to_string(n) + "\n"; }
    static std::set<std::string> defaults() { return {"Administrators", "All devices", "Observers"}; }
};
template <> struct RecordTraits<CPrstRule> {
    static std::string table(const CPrstDHCPContext* c) { return CPrstRule::rulesTable(c); }
    static std::string text(int n) { return "pri=" + std::to_string(n) + "\n"; }
    static std::set<std::string> defaults() { return {"Administrators", "Observers"}; }
};
template <> struct RecordTraits<CPrstFailoverPeer> {
    static std::string table(const CPrstDHCPContext* c) { return CPrstFailoverPeer::peersTable(c); }
    static std::string text(int n) {
        return "session_id=" + std::to_string(n) + "\nrole=primary\ntarget=192.0.2.1\n";
    }
    static std::set<std::string> defaults() { return {"Administrators", "Observers"}; }
};
template <> struct RecordTraits<CPrstReplicatePeer> {
    static std::string table(const CPrstDHCPContext*) { return CPrstReplicatePeer::peersTable(); }
    static std::string text(int n) {
        return "classes=*\ntarget=peer-" + std::to_string(n) +
               "\nconsole_user=sync\nconsole_pass=Pa55-w0rd!\n";
    }
    static std::set<std::string> defaults() { return {"Administrators", "Observers"}; }
};
template <> struct RecordTraits<CPrstOptionAttributes> {
    static std::string table(const CPrstDHCPContext* c) {
        return CPrstOptionAttributes::optionsTable(c);
    }
    static std::string text(int n) {
        return "tagpath=" + std::to_string(100 + n) + "\ntype=string\nname=opt-" +
               std::to_string(n) + "\nlen_prefix_width=1\n";
    }
    static std::set<std::string> defaults() { return {"Administrators", "Observers"}; }
};
template <> struct RecordTraits<CPrstVendorAttributes> {
    static std::string table(const CPrstDHCPContext* c) {
        return CPrstVendorAttributes::vendorsTable(c);
    }
    static std::string text(int n) {
        return "vendor_id=" + std::to_string(1000 + n) + "\nvendor_class=class-" +
               std::to_string(n) + "\n";
    }
    static std::set<std::string> defaults() { return {"Administrators", "Observers"}; }
};

/// The host's "policy.dom" in the test catalogue's group of the policy tables.
inline std::string hostPolicyDomStatement() {
    std::string record = hostRecords("sql_statements.spec", "name=policy.dom");
    const std::string group = "group=dhcp_policies";
    const size_t at = record.find(group);
    if (at != std::string::npos)
        record.replace(at, group.size(), "group=policies");
    return record;
}

/// The names of the "domains" value of a record text.
inline std::set<std::string> domainsOfText(const std::string& text) {
    std::set<std::string> names;
    const CStringMap map(text, "\n");
    std::string rest = map.getOr("domains", "");
    std::string item;
    while (qel_text::token(rest, ',', item))
        names.insert(item);
    return names;
}

template <class R> class DomainRecordsTest : public DHCPFirebirdTest {
protected:
    using Record = std::unique_ptr<R>;
    using Traits = RecordTraits<R>;

    DomainRecordsTest() : DHCPFirebirdTest(hostPolicyDomStatement()) {}

    /// A new session on the database; the first one stores the built-in domains and the
    /// test's own: "Lab", "Branch" and one whose name holds quotes.
    void start() {
        try {
            _start();
        } catch (CException& e) {
            FAIL() << e.text() << " at " << e.method() << ", " << e.location();
        }
    }
    void _start() {
        setUpPersistence({"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup",
                          "CPrstKeyValue", "CPolicyRecord", "CPrstRule", "CPrstFailoverPeer",
                          "CPrstReplicatePeer",
                          "CPrstOptionAttributes", "CPrstVendorAttributes"},
                         4);
        if (_domainsStored)
            return;
        for (const char* name : {"Lab", "Branch", kQuoted})
            domain(name);
        _domainsStored = true;
    }
    static constexpr const char* kQuoted = kQuotedDomain;

    /// A new stored domain of the name; its object id.
    int32_t domain(const std::string& name) {
        std::unique_ptr<CPrstDomain> d(CPrstUserClassFactory<CPrstDomain>(session()).createNew(
            CPrstDomain::prstClassName(), CPrstDomain::domainsTable(), 0,
            new CPrstDomain(&_context->prstContext())));
        d->string("name=" + name + "\n");
        d->commit(kPrstArgument, kPrstDBMode);
        return d->oid();
    }
    /// Calls `visit` with each stored domain of the name, then deletes it.
    template <class F> void eachDomainNamed(const std::string& name, F&& visit) {
        CPrstDomain probe(&_context->prstContext(),
                          CPrstID(CPrstDomain::prstClassName(), 0,
                                  CPrstSimpleID(CPrstDomain::domainsTable(), -1)),
                          true);
        const auto list = probe.selectByName(name, kPrstDBMode, 2);
        for (CPrstDomain* d : *list) {
            visit(*d);
            delete d;
        }
    }
    /// The stored domain's object id.
    int32_t domainOID(const std::string& name) {
        int32_t oid = -1;
        eachDomainNamed(name, [&](CPrstDomain& d) { oid = d.oid(); });
        return oid;
    }
    /// Removes the stored domain of the name.
    void removeDomain(const std::string& name) {
        eachDomainNamed(name, [](CPrstDomain& d) {
            d.remove();
            d.commit(kPrstArgument, kPrstDBMode);
        });
    }

    Record fresh() { return DHCPFirebirdTest::fresh<R>(Traits::table(_context.get())); }
    /// A new record of the n-th text and the extra lines, committed.
    Record stored(int n, const std::string& extra) {
        Record r = fresh();
        r->string(Traits::text(n) + extra);
        r->commit(kPrstArgument, kPrstDBMode);
        return r;
    }
    std::string table() { return Traits::table(_context.get()); }
    /// The membership rows naming the record's row (isql; the session closes).
    long long membershipRows(int32_t key, const std::string& table) {
        const auto rows = tableRows("SELECT COUNT(*) FROM qel_domain_id WHERE SRC_PK = " +
                                    std::to_string(key) + " AND SRC_TABLE LIKE '%!_" + table +
                                    "' ESCAPE '!'");
        return rows.size() == 1 ? std::stoll(rows[0]) : -1;
    }
    long long rows(const std::string& query) {
        const auto found = tableRows(query);
        return found.size() == 1 ? std::stoll(found[0]) : -1;
    }

    bool _domainsStored = false;
};

} // namespace qel::test
