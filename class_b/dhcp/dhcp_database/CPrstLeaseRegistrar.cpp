// class_b/dhcp/dhcp_database/CPrstLeaseRegistrar.cpp
#include "class_b/dhcp/dhcp_database/CPrstLeaseRegistrar.h"

#include "class_a/oodb_persistence/CIPrstObjectAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstNames.h"
#include "class_a/oodb_persistence/CPrstObjectPrototype.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_b/dhcp/dhcp_database/CLeaseCreationForm.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPending4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPending6.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool6.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPIPAddressRange.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPIPExcAddrRange.h"
#include "class_b/dhcp/dhcp_database/CPrstFAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstFAddressBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstFNetworkBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstFNetworkBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPending4.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPending6.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool4.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool6.h"
#include "class_b/dhcp/dhcp_database/CPrstPkt.h"

#include <functional>
#include <map>
#include <memory>

namespace qel {

namespace {

// The registration of one class at its level: as the generic registry registers its own.
template <class LEVEL, class C>
void registerOne(qel::CIPrstObjectAbstractFactory& registry, C* object, const std::string& table) {
    // The class's own name keys both registrations below, the class prototype in the factory and
    // the object prototype in the registry, so the two cannot drift apart.
    const std::string& name = C::prstClassName();
    qel::CPrstDBSession* root = registry.session();
    // The class prototype is registered before createNew is called with the same name, level and
    // root session; keep this order.
    qel::CPrstUserClassFactory<LEVEL>(root).template registerPrototype<C>(name);
    // Owns the default object until createNew has returned, so an exception from
    // setPrototypeInstance or createNew deletes it. After the release the caller's raw pointer
    // still refers to a live object, which pool() relies on.
    std::unique_ptr<C> made(object);
    made->setPrototypeInstance();
    LEVEL* filled = qel::CPrstUserClassFactory<LEVEL>(root).createNew(name, table, 0, made.get());
    (void)made.release();
    qel::CPrstUserClassPtr<LEVEL> pointer(root, filled);
    filled->setInstanceMode(0);
    // One shared prototype goes to both _insert and _keep, so the registry finds by name the same
    // object that it keeps.
    const qel::CIPrstObjectPrototypePtr prototype(
        new qel::CPrstObjectPrototype<LEVEL>(pointer, &registry));
    // From here registry[name] answers for the class; binding() and pool() read it back straight
    // after registerOne to file it under a second name.
    registry._insert(name, prototype);
    registry._keep(prototype);
}

using Register = std::function<void(qel::CIPrstObjectAbstractFactory&, CPrstDHCPContext*)>;
// One row of the registration table. A family of 0 fits every context, while 4 or 6 must equal the
// context's protocol family; run does the registering when the row is picked.
struct Entry {
    int family;
    Register run;
};

// A binding registers also under its kind's name, by which failover bindings find theirs.
template <class C, class KIND>
Entry binding(int family) {
    // Nothing is registered while the table is being built: the lambda runs only from
    // registerClass, and the object and its table name are made from the context given then.
    return {family, [](qel::CIPrstObjectAbstractFactory& registry, CPrstDHCPContext* context) {
                registerOne<CIPrstBinding>(registry, new C(context, false), C::tableOf(context));
                // Has to follow registerOne, since it reads back the entry just inserted. The 4
                // and 6 classes share one kind name, but find() lets only the context's family
                // through: with family 4, CPrstAddressBinding leads to CPrstAddressBinding4.
                registry._insert(KIND::prstClassName(), registry[C::prstClassName()]);
            }};
}

// Registers at the CIPrstFBinding level under the class's own name only; unlike binding(), it adds
// no kind name, so it cannot displace the plain binding filed there.
template <class C>
Entry failover(int family) {
    return {family, [](qel::CIPrstObjectAbstractFactory& registry, CPrstDHCPContext* context) {
                registerOne<CIPrstFBinding>(registry, new C(context, false), C::tableOf(context));
            }};
}

// The same single registration as failover(), at the CIPrstPending level.
template <class C>
Entry pending(int family) {
    return {family, [](qel::CIPrstObjectAbstractFactory& registry, CPrstDHCPContext* context) {
                registerOne<CIPrstPending>(registry, new C(context, false), C::tableOf(context));
            }};
}

// A pool registers also under its kind's name, which the pool-name translation looks up.
template <class C, class KIND>
Entry pool(int family) {
    return {family, [](qel::CIPrstObjectAbstractFactory& registry, CPrstDHCPContext* context) {
                C* pool = new C(context, false); // the default pool, kept by its prototype
                registerOne<CIPrstPool>(registry, pool, C::tableOf(context));
                registry._insert(KIND::prstClassName(), registry[C::prstClassName()]);
                // Called on the same object after registerOne, which has given up ownership
                // without deleting it, so the raw pointer is still good here.
                pool->registerRangePrototype(registry);
            }};
}

// Classes made only through their persistent pointers and links: their prototypes alone.
template <class LEVEL, class C>
Entry rows(const std::string& name) {
    // The name is captured by value because the lambda outlives this call inside the static table.
    // Only the registry's session is used: no default object is made and no entry is inserted in
    // the registry, so neither a context nor a table is needed.
    return {0, [name](qel::CIPrstObjectAbstractFactory& registry, CPrstDHCPContext*) {
                qel::CPrstUserClassFactory<LEVEL>(registry.session())
                    .template registerPrototype<C>(name);
            }};
}

// The one table behind handles, registerClass and classNames, built on the first call and kept for
// the rest of the run. Its order is the order classNames reports: plain bindings come before
// failover bindings, and the range and link rows before the pools. Keep that when adding a row,
// and give the row the right family, as the name alone does not select it.
const std::vector<std::pair<std::string, Entry>>& entries() {
    static const std::vector<std::pair<std::string, Entry>> list = {
        {CPrstAddressBinding4::prstClassName(),
         binding<CPrstAddressBinding4, CPrstAddressBinding>(4)},
        {CPrstNetworkBinding4::prstClassName(),
         binding<CPrstNetworkBinding4, CPrstNetworkBinding>(4)},
        {CPrstAddressBinding6::prstClassName(),
         binding<CPrstAddressBinding6, CPrstAddressBinding>(6)},
        {CPrstNetworkBinding6::prstClassName(),
         binding<CPrstNetworkBinding6, CPrstNetworkBinding>(6)},
        {CPrstDHCPIPAddressRange::prstClassName(),
         rows<qel::CPrstIPAddressRange, CPrstDHCPIPAddressRange>(
             CPrstDHCPIPAddressRange::prstClassName())},
        {CPrstDHCPIPExcAddrRange::prstClassName(),
         rows<qel::CPrstIPAddressRange, CPrstDHCPIPExcAddrRange>(
             CPrstDHCPIPExcAddrRange::prstClassName())},
        {qel::CPrstNames::link2Many(),
         rows<CPrstPool::Exclusions::Link, CPrstPool::Exclusions::Link>(
             qel::CPrstNames::link2Many())},
        {qel::CPrstNames::link2OrderedMany(),
         rows<CPrstPool::Relays::Link, CPrstPool::Relays::Link>(
             qel::CPrstNames::link2OrderedMany())},
        {CPrstAddressPending4::prstClassName(), pending<CPrstAddressPending4>(4)},
        {CPrstNetworkPending4::prstClassName(), pending<CPrstNetworkPending4>(4)},
        {CPrstAddressPending6::prstClassName(), pending<CPrstAddressPending6>(6)},
        {CPrstNetworkPending6::prstClassName(), pending<CPrstNetworkPending6>(6)},
        {CPrstFAddressBinding4::prstClassName(), failover<CPrstFAddressBinding4>(4)},
        {CPrstFNetworkBinding4::prstClassName(), failover<CPrstFNetworkBinding4>(4)},
        {CPrstFAddressBinding6::prstClassName(), failover<CPrstFAddressBinding6>(6)},
        {CPrstFNetworkBinding6::prstClassName(), failover<CPrstFNetworkBinding6>(6)},
        {CPrstPkt::prstClassName(),
         {0,
          [](qel::CIPrstObjectAbstractFactory& registry, CPrstDHCPContext* context) {
              // The packet class serves as its own level, and its row has family 0, so both
              // families register it; the context still decides the table.
              registerOne<CPrstPkt>(registry, new CPrstPkt(context, false),
                                    CPrstPkt::tableOf(context));
          }}},
        {CPrstAddressPool4::prstClassName(), pool<CPrstAddressPool4, CPrstAddressPool>(4)},
        {CPrstNetworkPool4::prstClassName(), pool<CPrstNetworkPool4, CPrstNetworkPool>(4)},
        {CPrstAddressPool6::prstClassName(), pool<CPrstAddressPool6, CPrstAddressPool>(6)},
        {CPrstNetworkPool6::prstClassName(), pool<CPrstNetworkPool6, CPrstNetworkPool>(6)},
    };
    return list;
}

// Name and family must both match. With a family 4 context, CPrstAddressPool6 matches its row by
// name, but 6 is not 4, so the loop runs on and the result is null. The pointer stays valid after
// return because the table is static.
const Entry* find(const CPrstDHCPContext* context, const std::string& className) {
    for (const auto& [name, entry] : entries())
        if (name == className &&
            (entry.family == 0 || entry.family == context->protocolFamily().value()))
            return &entry;
    return nullptr;
}

} // namespace

// Uses the same lookup as registerClass, so a true here means that registerClass will find a row
// for the same context and name.
bool CPrstLeaseRegistrar::handles(const CPrstDHCPContext* context, const std::string& className) {
    return find(context, className) != nullptr;
}

bool CPrstLeaseRegistrar::registerClass(qel::CIPrstObjectAbstractFactory& registry,
                                        CPrstDHCPContext* context, const std::string& className) {
    const Entry* entry = find(context, className);
    if (entry == nullptr)
        return false;
    // An exception from the row passes to the caller, so true is returned only once the whole
    // registration has run.
    entry->run(registry, context);
    return true;
}

// Applies the same family test as find(), so each name returned is one that handles() accepts for
// this context. For family 4 that is 13 of the 21 rows: eight of family 4 and the five of family
// 0.
std::deque<std::string> CPrstLeaseRegistrar::classNames(const CPrstDHCPContext* context) {
    std::deque<std::string> names;
    for (const auto& [name, entry] : entries())
        if (entry.family == 0 || entry.family == context->protocolFamily().value())
            names.push_back(name);
    return names;
}

} // namespace qel
