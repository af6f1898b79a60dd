// bench/BenchPools.h
#pragma once
// What a server's database holds beside its leases, stored through the classes as a server
// stores it: the built-in domains, the address pools, and a client's host name on a binding.
#include "class_a/oodb_persistence/CPrstUserBase.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"
#include "class_b/dhcp/dhcp_database/CIPrstBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContextView.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPInitializer.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

/// A DHCP context of the host, DHCPv4 unless told.
class BenchContext : public qel::CIDHCPContext {
public:
    explicit BenchContext(qel::CMasterController* controller, int family = 4)
        : qel::CIDHCPContext(controller, family == 6 ? "dhcpv6" : "dhcpv4"),
          provider(nullptr, family), _family(family) {
        provider.factory = qel::COptionFactoryPtr(new qel::COptionFactory(this));
        // The options a DHCPv4 pool writes, and the host name a binding keeps.
        if (family == 4) {
            define("1", "ipaddress", "subnet-mask");
            define("51", "time", "dhcp-lease-time");
            define("12", "string", "host-name");
        }
    }
    void define(const std::string& path, const std::string& type, const std::string& name) {
        qel::COptionAttributesPtr definition(new qel::COptionAttributes());
        definition->string("tagpath=" + path + "\ntype=" + type + "\nname=" + name + "\n");
        qel::COptionLookup::Definitions map;
        map[qel::COptionLookupHelper(definition->tagPath(), definition->vendorID())] = definition;
        provider.lookup->add(map);
    }
    qel::CProtocolFamily family() const override { return qel::CProtocolFamily(_family); }
    qel::CProtocolFamily protocolFamily() const override { return qel::CProtocolFamily(_family); }
    qel::CIDHCPFamilyProvider* familyProvider() const override {
        return const_cast<dhcp::test::TestProvider*>(&provider);
    }
    qel::CIDHCPContext* clone() const override { return new BenchContext(controller(), _family); }
    void open() override {}
    void close() override {}
    qel::CISystemBusFactory* busProvider() const override { return nullptr; }

    dhcp::test::TestProvider provider;

private:
    int _family;
};

/// An address pool as an operator defines it.
struct BenchPool {
    std::string name;
    std::string first;
    std::string last;
    std::string relay;
    int prefixLength;
    int preferredLifetime = 0; // seconds; 0 for the pool's default
};

/// Through the controller's database, in one set-up closed before it returns: the built-in
/// domains (Administrators among them), the pools, and the host name "pc-0" (option 12) on the
/// stored binding of object id `firstOID`, as a server commits it. The other bindings are
/// given their pool and host name by the caller's SQL, from these records. With `family` 6 the
/// pools are DHCPv6 pools, and no binding is given a host name when `firstOID` is 0.
inline void storePoolsAndFirstHost(qel::CMasterController& master,
                                   const std::vector<BenchPool>& pools, int32_t firstOID,
                                   int family = 4) {
    BenchContext context(&master, family);
    qel::CPrstDHCPContextView view(&context);
    qel::CPrstDHCPInitializer initializer;
    qel::CPrstDBSession* session =
        initializer.init(&view.prstContext(), 2, 1, 30, false,
                         {"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup",
                          "CPrstIPAddress", "CPrstAddressPool", "CPrstAddressBinding"});
    view.prstContext().setController(initializer.controller());
    initializer.storeBuiltIns();
    for (const BenchPool& spec : pools) {
        std::unique_ptr<qel::CPrstUserBase> made = session->abstractFactory()->create(
            qel::CPrstAddressPool::prstClassName(), &view.prstContext());
        auto* pool = dynamic_cast<qel::CPrstAddressPool*>(made.get());
        pool->string("name=" + spec.name + "\nrangestart=" + spec.first +
                     "\nrangestop=" + spec.last + "\nrelay=" + spec.relay +
                     "\nvalid_lt=3600\nprefix_len=" + std::to_string(spec.prefixLength) + "\n" +
                     (spec.preferredLifetime != 0
                          ? "pref_lt=" + std::to_string(spec.preferredLifetime) + "\n"
                          : std::string()));
        pool->commit(qel::kPrstArgument, qel::kPrstDBMode);
    }
    if (firstOID == 0) {
        initializer.close();
        return;
    }
    auto* bindings = dynamic_cast<qel::CIPrstBinding*>(
        session->abstractFactory()->prototypeObject(qel::CPrstAddressBinding::prstClassName()));
    auto list = bindings->selectByOID(firstOID, qel::kPrstDBMode);
    std::unique_ptr<qel::CIPrstBinding> first(list->empty() ? nullptr : list->front());
    if (list->size() != 1)
        throw std::runtime_error("no binding of object id " + std::to_string(firstOID));
    first->string(first->string() + "option host-name=\"pc-0\"\n");
    first->commit(qel::kPrstArgument, qel::kPrstDBMode);
    initializer.close();
}

/// The SQL that moves every binding into its pool, the pool's name the SQL text `poolName` of
/// the binding B, and gives it the host name "pc-<i>" (i its object id / 16 - 101) in the form
/// the first binding's was stored (as text, so that the engine stores it in one segment, as the
/// server's own write does), then fails unless all `count` bindings have both. The check
/// reads the whole table, so that the old row versions are gone before a benchmark reads it.
inline std::string intoPoolsSQL(const std::string& poolName, int count, int32_t firstOID) {
    return R"sql(
UPDATE dhcp_abindings4 B SET POOL_OID =
  (SELECT P.OID FROM dhcp_apools4 P WHERE P.NAME = )sql" +
           poolName + R"sql(),
  OPTIONS = CAST(REPLACE((SELECT F.OPTIONS FROM dhcp_abindings4 F WHERE F.OID = )sql" +
           std::to_string(firstOID) + R"sql(), 'pc-0',
    'pc-' || (B.OID / 16 - 101)) AS VARCHAR(8000));
COMMIT;
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE n INTEGER;
BEGIN
  SELECT COUNT(*) FROM dhcp_abindings4 WHERE POOL_OID > 0 AND OPTIONS LIKE '%host-name%'
    INTO :n;
  IF (n <> )sql" +
           std::to_string(count) +
           R"sql() THEN EXCEPTION NO_SUCH_GENERATOR 'bindings outside the pools';
END^
SET TERM ; ^
)sql";
}

} // namespace bench
