// host/console/CAppliedClass.cpp
#include "host/console/CAppliedClass.h"

#include "class_a/oodb_persistence/CIPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstAccount.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstDomainGroup.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPrstRole.h"
#include "class_a/prst_generic/CPrstSNMPQuery.h"
#include "class_a/prst_generic/CPrstSNMPQueryGroup.h"
#include "class_a/prst_generic/CPrstUserAccount.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CQuotedText.h"
#include "class_b/dhcp/dhcp_database/CIPrstBinding.h"
#include "class_b/dhcp/dhcp_database/CIPrstPool.h"
#include "class_b/dhcp/dhcp_database/CPolicyRecord.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool.h"
#include "class_b/dhcp/dhcp_database/CPrstOptionAttributes.h"
#include "class_b/dhcp/dhcp_database/CPrstPkt.h"
#include "class_b/dhcp/dhcp_database/CPrstReplicatePeer.h"
#include "class_b/dhcp/dhcp_database/CPrstRule.h"
#include "class_b/dhcp/dhcp_database/CPrstVendorAttributes.h"

#include <algorithm>
#include <optional>
#include <type_traits>

namespace qel::host {

namespace {

// Ties each record class to what is needed to find, create and rewrite its persistent object. The
// table in classes() holds one entry per record class, with pointers to finding() and creating()
// instantiated for its C++ type. Both return the object inside a Held, which hides that type
// behind CAppliedClass::Object and owns the object. Finding reads a statement's rows page by page
// and lets matches() decide, because a statement may return more than the wanted record.
// refuseUnknownFields() then works on such an object through its text alone.
template <class T>
class Held : public CAppliedClass::Object {
public:
    explicit Held(T* object) : _object(object) {}
    CPrstUserBase& record() override { return *_object; }
    std::string text() const override {
        if constexpr (requires(const T& object) { object.replicationString(); })
            return _object->replicationString();
        else
            return _object->string();
    }
    // A type needs both halves of replicationString or neither: reading and writing are checked
    // separately, and with only one half the text would be read in one form and set in the other.
    void setText(const std::string& text) override {
        if constexpr (requires(T & object) { object.replicationString(text); })
            _object->replicationString(text);
        else
            _object->string(text);
    }
    int32_t oid() const override { return _object->oid(); }
    CGeneralPtr<CQuerySpec> querySpec() const override { return _object->querySpec(); }
    CTimeT modTime() const override { return _object->modTime(); }
    // The two calls belong together: the given time is set, and the object's own stamping is
    // switched off so that it does not replace that time.
    void keepModTime(const CTimeT& time) override {
        _object->setModTime(time);
        _object->setStampsModTime(false);
    }
    // Does nothing except for CPrstKeyValue. There the class, subclass and key are read from the
    // object itself, so they must be set before this is called.
    void knownAbsent() override {
        if constexpr (std::is_same_v<T, CPrstKeyValue>)
            _object->knownFree(_object->getClass(), _object->getSubclass(), _object->getKey());
    }

private:
    std::unique_ptr<T> _object;
};

} // namespace

// Each name and value pair of the spec must be in the query with exactly the same text. Further
// keys in the query are ignored: a spec with NAME=a matches a query with NAME=a and ACLASS=b. A
// spec without pairs matches any query of its kind.
bool CAppliedClass::matches(const CQuerySpec& spec, int kind, const CStringMap& query) {
    if (static_cast<int>(spec.kind()) != kind)
        return false;
    // The smaller count keeps the index within both lists; a name without a value is not compared.
    const uint64_t keys = std::min(spec.names().count(), spec.values().count());
    for (uint64_t i = 0; i < keys; ++i)
        if (!query.exists(spec.names().arg(i)) ||
            query.get(spec.names().arg(i)) != spec.values().arg(i))
            return false;
    return true;
}

namespace {

// Throws for an unknown class name and never returns null, so creating() can use the result
// directly. Callers do not delete it.
CPrstUserBase* prototype(CPrstDBSession* session, const CAppliedClass& applied) {
    CPrstUserBase* object = session->abstractFactory()->prototypeObject(applied.className);
    if (object == nullptr)
        // A file-local helper: the text names the operation it serves.
        QEL_THROW_STATIC(CException, "CAppliedClass::find",
                         CMessage("Unable to find a factory for type '%1'.") << applied.className,
                         CMessage("No such prototype."));
    return object;
}

/// The first object of the statement's pages (B as T) whose query is the record's.
template <class T, class B = T>
CAppliedClass::ObjectPtr finding(CPrstDBSession* session, const CAppliedClass& applied,
                                 const CStringMap& query, bool& rows) {
    // Tells the caller whether the statement gave any objects, which separates "nothing there"
    // from "objects there, but none matching". It stays true when the prototype is not a B and no
    // statement is run.
    rows = true;
    B* probe = dynamic_cast<B*>(prototype(session, applied));
    if (probe == nullptr)
        return nullptr;
    CStringMap arguments(false);
    // Passes only the keys the statement takes. For an entry without arguments the map stays
    // empty, and the choice is left wholly to matches().
    for (const std::string& key : applied.arguments)
        arguments.set(key, query.get(key));
    // A binding's address column holds the address in its fixed-width form.
    if constexpr (std::is_base_of_v<CIPrstBinding, T>)
        if (arguments.exists("IPADDR"))
            arguments.set("IPADDR", CIPAddress(arguments.get("IPADDR")).fat_string());
    constexpr int32_t page = CPrstController::defaultBatchSize;
    auto list =
        probe->fastSelect(applied.statement, arguments, kPrstInstanceMode, kPrstDBMode, page);
    std::unique_ptr<T> found;
    rows = list != nullptr && !list->empty();
    while (list != nullptr && !list->empty()) {
        // Each object in the page belongs to this loop. It runs on after a match so that the
        // remaining ones are deleted as well, while the test on `found` keeps the first match.
        for (B* object : *list) {
            std::unique_ptr<B> owned(object);
            // Null when the row is another class of the same base: address_pool and network_pool
            // both use "dhcp.name" with CIPrstPool, so a lookup for one can meet the other.
            T* candidate = dynamic_cast<T*>(object);
            if (!found && candidate != nullptr &&
                CAppliedClass::matches(*candidate->querySpec().get(), applied.queryKind, query)) {
                // `found` takes over the object and `owned` lets go of it; without the release it
                // would be deleted at the end of this pass.
                found.reset(candidate);
                (void)owned.release();
            }
        }
        // A page that is not full is the last one. If the size were 100 and there were exactly 200
        // rows, the second page would be full, and an empty or null third one would end the loop.
        if (found || static_cast<int32_t>(list->size()) < page)
            break;
        list = probe->fastSelectNext(page);
    }
    if (!found)
        return nullptr;
    return std::make_unique<Held<T>>(found.release());
}

/// A generic record is made on the applier's context, whose session and controller it takes;
/// a DHCP record by its family's registry, which knows its leaf class.
template <class T, class B>
CAppliedClass::ObjectPtr creating(CPrstDBSession* session, const CAppliedClass& applied,
                                  CPrstContext* context) {
    // Settled at compile time: only a T that is not abstract and can be built from a CPrstContext*
    // gets this block. If the object made here turns out not to be a T, it is deleted and the
    // registry below is tried.
    if constexpr (std::is_constructible_v<T, CPrstContext*> && !std::is_abstract_v<T>) {
        const std::string table = prototype(session, applied)->id().simpleID().prototype();
        std::unique_ptr<B> made(CPrstUserClassFactory<B>(session).createNew(
            applied.className, table, 0, new T(context)));
        T* object = dynamic_cast<T*>(made.get());
        if (object != nullptr) {
            (void)made.release();
            return std::make_unique<Held<T>>(object);
        }
    }
    std::unique_ptr<CPrstUserBase> made =
        session->abstractFactory()->create(applied.className, context);
    // A null result from the registry also gives a null cast, so a failed creation and an object
    // of the wrong class both end in the exception.
    T* object = dynamic_cast<T*>(made.get());
    if (object == nullptr)
        // A file-local helper: the text names the operation it serves.
        QEL_THROW_STATIC(CException, "CAppliedClass::create",
                         CMessage("Unable to find a factory for type '%1'.") << applied.className,
                         CMessage("No such prototype."));
    (void)made.release();
    return std::make_unique<Held<T>>(object);
}

/// The statement's arguments are the query's keys unless given.
template <class T, class B = T>
CAppliedClass make(const char* recordClass, const std::string& className, int kind,
                   const char* statement, std::vector<std::string> keys,
                   std::optional<std::vector<std::string>> arguments = std::nullopt) {
    // Leaving the arguments out copies the keys; an explicit empty list means that the statement
    // takes none, as for "rule" and "replicate_peer". The copy has to be made before `keys` is
    // moved from in the next statement.
    std::vector<std::string> args = arguments ? *arguments : keys;
    return CAppliedClass{recordClass,     className,       kind,           statement,
                         std::move(keys), std::move(args), &finding<T, B>, &creating<T, B>};
}

/// A class whose records both families share.
CAppliedClass generic(CAppliedClass applied) {
    applied.perFamily = false;
    return applied;
}

const std::vector<CAppliedClass>& classes() {
    // Built on the first call and never changed or destroyed before the program ends, so pointers
    // to its entries may be kept. Lookup by record class takes the first hit, so each recordClass
    // must be unique.
    static const std::vector<CAppliedClass> table = {
        generic(make<CPrstKeyValue>("keyvalue", CPrstKeyValue::prstClassName(), 134,
                                    "keyvalue.class_subclass_key", {"KCLASS", "SUBCLASS", "KKEY"})),
        generic(make<CPrstDeviceAccount, CPrstAccount>(
            "account", "CPrstDeviceAccount", 129, "device_account.name_class", {"NAME", "ACLASS"})),
        generic(make<CPrstUserAccount, CPrstAccount>(
            "user_account", CPrstUserAccount::prstClassName(), 130, "user_account.name", {"NAME"})),
        generic(make<CPrstDomain>("domain", "CPrstDomain", 130, "domain.name", {"NAME"})),
        generic(make<CPrstDomainGroup>("domain_group", CPrstDomainGroup::prstClassName(), 130,
                                       "domain.group.name", {"NAME"})),
        generic(make<CPrstRole>("user_role", CPrstRole::prstClassName(), 130, "role.domain_name",
                                {"NAME"})),
        generic(make<CPrstSNMPQuery>("snmp_query", "CPrstSNMPQuery", 130, "query.name", {"NAME"})),
        generic(make<CPrstSNMPQueryGroup>("snmp_query_group", CPrstSNMPQueryGroup::prstClassName(),
                                          130, "query.name", {"NAME"})),
        make<CPolicyRecord>("policy", CPolicyRecord::prstClassName(), 130, "policy.name", {"NAME"}),
        // Rules are few; the statement gives them all and the condition picks one.
        make<CPrstRule>("rule", CPrstRule::prstClassName(), 136, "rule.priority", {"CONDITION"},
                        std::vector<std::string>{}),
        make<CPrstOptionAttributes>("option", CPrstOptionAttributes::prstClassName(), 132,
                                    "option.tagpath_vid", {"TAGPATH", "VENDOR_ID"}),
        make<CPrstVendorAttributes>("vendor_class", CPrstVendorAttributes::prstClassName(), 133,
                                    "vclass.vid", {"VID"}),
        make<CPrstAddressBinding, CIPrstBinding>("address_binding",
                                                 CPrstAddressBinding::prstClassName(), 131,
                                                 "binding.addr", {"IPADDR"}),
        make<CPrstNetworkBinding, CIPrstBinding>("network_binding",
                                                 CPrstNetworkBinding::prstClassName(), 131,
                                                 "binding.addr", {"IPADDR"}),
        make<CPrstAddressPool, CIPrstPool>("address_pool", CPrstAddressPool::prstClassName(), 130,
                                           "dhcp.name", {"NAME"}),
        make<CPrstNetworkPool, CIPrstPool>("network_pool", CPrstNetworkPool::prstClassName(), 130,
                                           "dhcp.name", {"NAME"}),
        make<CPrstPkt>("historical_packet", CPrstPkt::prstClassName(), 135, "packet.primaryid_type",
                       {"PKT_TYPE", "PRIMARY_ID"}),
        // Peers are few and have no statement of their own: every one is read and compared.
        make<CPrstReplicatePeer>("replicate_peer", CPrstReplicatePeer::prstClassName(), 130,
                                 "generic.all", {"TARGET"}, std::vector<std::string>{}),
    };
    return table;
}

} // namespace

CAppliedClass::Object::~Object() = default;

// The name must match exactly. Returns null for an unknown one; otherwise the pointer leads into
// the static table and must not be deleted.
const CAppliedClass* CAppliedClass::byRecordClass(const std::string& recordClass) {
    for (const CAppliedClass& c : classes())
        if (c.recordClass == recordClass)
            return &c;
    return nullptr;
}

std::vector<std::string> CAppliedClass::classNames() {
    // A new secured object writes its domain membership, which refers to the domains' tables;
    // a role brings its capabilities, a user account its access entries, a device account its
    // own, and a pool keeps its relays as address records.
    std::vector<std::string> names = {
        "CPrstSecuredObjectImpl",   "CPrstDomain",   "CPrstDomainGroup",
        "CPrstCapability",          "CPrstRole",     "CPrstUserAccessControl",
        "CPrstDeviceAccessControl", "CPrstIPAddress"};
    // Skips names already listed: "CPrstDomain" is both in the list above and in the table, but is
    // returned once.
    for (const CAppliedClass& c : classes())
        if (std::find(names.begin(), names.end(), c.className) == names.end())
            names.push_back(c.className);
    return names;
}

// Checks that the keys are present, not their values, and allows extra ones. Kind 129 with only
// NAME fails for "account", which also needs ACLASS. Kind 130 with NAME fits "domain" and "policy"
// alike, so a true result does not identify the class by itself.
bool CAppliedClass::names(int kind, const CStringMap& query) const {
    if (kind != queryKind)
        return false;
    for (const std::string& key : queryKeys)
        if (!query.exists(key))
            return false;
    return true;
}

// Finds fields that have no effect on the object: each suspect is left out in turn, and if the
// text stays the same, the class does not know it. With NAME=a and COLOUR=red giving the text
// NAME=a, leaving out COLOUR changes nothing, so it is refused. The caller must already have set
// `fields` on the object, because its present text is taken as the result of a first setting.
void CAppliedClass::refuseUnknownFields(const std::string& recordClass, const CStringMap& fields,
                                        Object& object) {
    const std::string written = object.text();
    const CStringMap kept(written);
    // Suspects are only the fields missing from the object's text; the two domain changes are
    // exempt from the check.
    const auto candidate = [&kept](const std::string& key) {
        return !kept.exists(key) && key != "domains+" && key != "domains-";
    };
    // When no field is suspect, the object is left untouched and nothing is set again.
    if (std::none_of(fields.begin(), fields.end(),
                     [&](const auto& field) { return candidate(field.first); }))
        return;
    // A field whose text differs on every setting (a salted hash of "pass") says nothing of
    // the others: the texts are compared without it.
    object.setText(fields.string());
    CStringMap stable(object.text());
    // Compares the first setting with the second and drops from `stable` each key whose value
    // changed between them. The loop walks `kept`, so erasing from `stable` does not disturb it.
    for (const auto& [key, value] : kept)
        if (!stable.exists(key) || stable.get(key) != value)
            stable.erase(key);
    // Both sides of the comparison pass through here and are rebuilt by the same map type, so a
    // difference can only come from the stable fields.
    const auto stableText = [&stable](const std::string& text) {
        CStringMap map(text);
        CStringMap part;
        for (const auto& [key, value] : map)
            if (stable.exists(key))
                part.set(key, value);
        return part.string();
    };
    const std::string compared = stableText(written);
    for (const auto& [key, value] : fields) {
        if (!candidate(key))
            continue;
        CStringMap without(fields);
        without.erase(key);
        bool same = false;
        try {
            object.setText(without.string());
            same = stableText(object.text()) == compared;
        } catch (CException&) {
            // A field the object cannot do without is one of its class's.
        }
        // Puts the full set back before the next suspect is tried and before a refusal is thrown,
        // so either way the object ends with all its fields set.
        object.setText(fields.string());
        if (same)
            QEL_THROW_STATIC(CException, "CAppliedClass::refuseUnknownFields",
                             CMessage("Cannot apply a record of class %1.")
                                 << CQuotedText::quoted(recordClass),
                             CMessage("The class has no field %1.") << CQuotedText::quoted(key));
    }
}

} // namespace qel::host
