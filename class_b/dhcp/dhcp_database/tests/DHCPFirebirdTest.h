// class_b/dhcp/dhcp_database/tests/DHCPFirebirdTest.h
#pragma once
// The DHCP records on the host's Firebird plug-in, set up by the DHCP initializer for a
// context of one family; what was stored is read back with isql.
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/prst_generic/tests/GenericFirebirdTest.h"
#include "class_b/dhcp/dhcp_base/tests/DHCPTestSupport.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPInitializer.h"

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
    "cursor_num=2302\n\n";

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
                   "group=vendors\ntables=dhcp_vendor_attr?\n\n");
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
        _initializer = std::make_unique<CPrstDHCPInitializer>();
        _initializer->init(&_context->prstContext(), 2, 1, 30, false, std::move(classes));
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
        auto list = probe<R>().selectByOID(oid, 6);
        std::unique_ptr<R> found;
        for (R* r : *list)
            found.reset(r);
        return found;
    }

    std::unique_ptr<DHCPTestContext> _context;
    std::unique_ptr<CPrstDHCPInitializer> _initializer;
    std::vector<std::unique_ptr<CPrstUserBase>> _probes;
    int _family = 0;

private:
    std::string _statements;
};

/// The text without its "oid" and "mod_time" lines.
inline std::string withoutOidAndTime(const std::string& text) {
    std::string kept;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size() - 1;
        const std::string line = text.substr(start, end + 1 - start);
        if (line.rfind("oid=", 0) != 0 && line.rfind("mod_time=", 0) != 0)
            kept += line;
        start = end + 1;
    }
    return kept;
}

} // namespace qel::test
