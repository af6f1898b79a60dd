// class_b/dhcp/dhcp_database/tests/support/DHCPFirebirdTest.h
#pragma once
// The DHCP records on the host's Firebird plug-in, set up by the DHCP initializer for a
// context of one family; what was stored is read back with isql.
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/tests/support/GenericFirebirdTest.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPInitializer.h"

#include <algorithm>
#include <memory>
#include <string>

namespace qel::test {

/// A DHCP context of one family on the test's master controller.
class DHCPTestContext : public CPrstDHCPContext {
public:
    DHCPTestContext(CMasterController* master, int family)
        : CPrstDHCPContext(master, family == 6 ? "dhcpv6" : "dhcpv4"), provider(nullptr, family) {
        provider.factory = COptionFactoryPtr(new COptionFactory(this));
        if (family == 4) {
            define("3", "ipaddress", "routers", "max_instances=0");
            define("12", "string", "host-name");
        } else {
            define("23", "ipaddress", "dns-servers", "max_instances=0");
        }
    }
    CIDHCPFamilyProvider* familyProvider() const override {
        return const_cast<dhcp::test::TestProvider*>(&provider);
    }
    void define(const std::string& path, const std::string& type, const std::string& name,
                const std::string& more = "") {
        COptionAttributesPtr definition(new COptionAttributes());
        definition->string("tagpath=" + path + "\ntype=" + type + "\nname=" + name + "\n" + more);
        COptionLookup::Definitions map;
        map[COptionLookupHelper(definition->tagPath(), definition->vendorID())] = definition;
        provider.lookup->add(map);
    }
    dhcp::test::TestProvider provider;
};

inline const char* const kDHCPStatementHead =
    "spec_name=s\n\n"
    "name=generic.oid\ngroup=all\narg_names=OID\narg_types=[__DB_TYPE_LONG__]\n"
    "statement=SELECT * FROM <<TABLE>> WHERE OID = ?\ncursor_num=1002\n\n"
    "name=generic.all\ngroup=all\narg_names=\narg_types=\n"
    "statement=SELECT * FROM <<TABLE>> ORDER BY PK\ncursor_num=1003\n\n"
    "name=policy.name\ngroup=policies\narg_names=NAME\narg_types=[__DB_TYPE_STRING__]\n"
    "statement=SELECT * FROM <<TABLE>> WHERE NAME = ? ORDER BY PK\ncursor_num=2001\n\n"
    "name=rule.priority\ngroup=rules\narg_names=\narg_types=\n"
    "statement=SELECT * FROM <<TABLE>> ORDER BY PRI, PK\ncursor_num=2101\n\n"
    "name=fail_config.session_id\ngroup=fail_peers\narg_names=SESSION_ID\n"
    "arg_types=[__DB_TYPE_INT32__]\n"
    "statement=SELECT * FROM <<TABLE>> WHERE SESSION_ID = ? ORDER BY PK\ncursor_num=2201\n\n"
    "name=vclass.vclass\ngroup=vendors\narg_names=VCLASS\narg_types=[__DB_TYPE_STRING__]\n"
    "statement=SELECT * FROM <<TABLE>> WHERE VCLASS = ? ORDER BY PK\ncursor_num=2301\n\n"
    "name=vclass.vid\ngroup=vendors\narg_names=VID\narg_types=[__DB_TYPE_STRING__]\n"
    "statement=SELECT * FROM <<TABLE>> WHERE CAST(VID AS VARCHAR(255)) = ? ORDER BY PK\n"
    "cursor_num=2302\n\n"
    "name=option.tagpath\ngroup=options\narg_names=TAGPATH\narg_types=[__DB_TYPE_STRING__]\n"
    "statement=SELECT * FROM <<TABLE>> WHERE CAST(TAGPATH AS VARCHAR(255)) = ? ORDER BY PK\n"
    "cursor_num=2401\n\n"
    "name=option.tagpath_vid\ngroup=options\narg_names=TAGPATH,VENDOR_ID\n"
    "arg_types=[__DB_TYPE_STRING__],[__DB_TYPE_STRING__]\n"
    "statement=SELECT * FROM <<TABLE>> WHERE CAST(TAGPATH AS VARCHAR(255)) = ? AND "
    "CAST(VENDOR_ID AS VARCHAR(255)) = ? ORDER BY PK\ncursor_num=2402\n\n"
    "name=apool_mark.pool_oid\ngroup=apool_marks\narg_names=POOL_OID\n"
    "arg_types=[__DB_TYPE_LONG__]\n"
    "statement=SELECT * FROM <<TABLE>> WHERE POOL_OID = ? ORDER BY PK\ncursor_num=2501\n\n"
    "name=npool_mark.pool_oid\ngroup=npool_marks\narg_names=POOL_OID\n"
    "arg_types=[__DB_TYPE_LONG__]\n"
    "statement=SELECT * FROM <<TABLE>> WHERE POOL_OID = ? ORDER BY PK\ncursor_num=2502\n\n";

class DHCPFirebirdTest : public GenericFirebirdTest {
protected:
    /// `statements` follow the DHCP ones in the test's catalogue.
    explicit DHCPFirebirdTest(std::string statements = "") : _statements(std::move(statements)) {}

    void SetUp() override {
        _dir.write("sql_statements.spec", kDHCPStatementHead + _statements);
        _dir.write("sql_table_groups.spec",
                   "spec_name=g\n\ngroup=all\ntables=*\n\n"
                   "group=policies\ntables=dhcp_policies?\n\ngroup=rules\ntables=qel_rule?\n\n"
                   "group=fail_peers\ntables=qel_fail_peer?\n\n"
                   "group=vendors\ntables=dhcp_vendor_attr?\n\n"
                   "group=options\ntables=dhcp_option_attr?\n\n"
                   "group=apool_marks\ntables=dhcp_apool_marks?\n\n"
                   "group=npool_marks\ntables=dhcp_npool_marks?\n\n");
        GenericFirebirdTest::SetUp();
        set("system.storage.path", _dir.path());
    }
    void closeSetUps() override {
        _probes.clear();
        _initializer.reset();
    }

    /// A new initializer (the former one goes first) of the classes on a context of the
    /// family; the context lives as long as the test.
    void setUpPersistence(std::deque<std::string> classes, int family = 4) {
        closeSetUps();
        if (_context == nullptr || _family != family)
            _context = std::make_unique<DHCPTestContext>(&_master, family);
        _family = family;
        // Secured records write their domains' names: the domain classes are registered and
        // the built-in domains stored once per database.
        for (const char* name : {"CPrstDomain", "CPrstDomainGroup"})
            if (std::find(classes.begin(), classes.end(), name) == classes.end())
                classes.push_back(name);
        _initializer = std::make_unique<CPrstDHCPInitializer>();
        _initializer->init(&_context->prstContext(), 2, 1, 30, false, std::move(classes));
        if (_storeBuiltIns && !_builtInsStored) {
            _initializer->storeBuiltIns();
            _builtInsStored = true;
        }
    }
    CPrstDBSession* session() { return _initializer->session(); }
    /// A new record of class R made through the session's registry.
    template <class R> std::unique_ptr<R> fresh(const std::string& table) {
        return std::unique_ptr<R>(CPrstUserClassFactory<R>(session()).createNew(
            R::prstClassName(), table, 0, new R(_context.get())));
    }
    /// A stored record of class R that selections run through; what it finds may refer to
    /// it, so it lives until the set-up closes.
    template <class R> R& probe() {
        auto* made = new R(_context.get(), true);
        _probes.emplace_back(made);
        return *made;
    }
    /// The record of class R with the object id.
    template <class R> std::unique_ptr<R> byOID(int32_t oid) {
        auto list = probe<R>().selectByOID(oid, kPrstDBMode);
        std::unique_ptr<R> found;
        for (R* r : *list)
            found.reset(r);
        return found;
    }

    std::unique_ptr<DHCPTestContext> _context;
    std::unique_ptr<CPrstDHCPInitializer> _initializer;
    std::vector<std::unique_ptr<CPrstUserBase>> _probes;
    int _family = 0;
    bool _builtInsStored = false;
    /// Cleared by fixtures that check a database holding only their own records.
    bool _storeBuiltIns = true;

private:
    std::string _statements;
};

/// A text in key order with the line "domains=" + the names put in its place: before the
/// first line that sorts after it (option lines follow the keys).
inline std::string withDomains(const std::string& text, const std::string& names) {
    const std::string line = "domains=" + names + "\n";
    size_t start = 0;
    while (start < text.size() && text.compare(start, std::string::npos, line) < 0) {
        const size_t end = text.find('\n', start);
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return text.substr(0, start) + line + text.substr(start);
}

} // namespace qel::test
