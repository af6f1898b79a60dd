// class_a/prst_generic/CPrstSecuredObjectImpl.cpp
#include "class_a/prst_generic/CPrstSecuredObjectImpl.h"
#include "class_a/oodb_persistence/CIPersistentObject.inl"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstReadAhead.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstSecuredReadAhead.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/qel_text.h"

#include <memory>

namespace qel {

#define QEL_MEMBERSHIPS_REF                                                                        \
    _membershipsRef(membershipsColumnName(), securedTableName(), _membershipsID(), this, true)

CPrstSecuredObjectImpl::CPrstSecuredObjectImpl(CPrstContext* context, bool persistent)
    : CIPersistentObject(context, prstClassName(), false, securedTableName(), securedTableName(),
                         persistent),
      QEL_MEMBERSHIPS_REF, _mode(persistent ? 1 : 0) {
    _registerMemberships();
    if (_mode == 0) {
        // The registration's default record: memberships that are never stored.
        _membershipsRef = CPrstUserClassPtr<CPrstDomainMemberships>(
            dbSession(), new CPrstDomainMemberships(context, 0, false));
        setCascade(false);
    } else {
        setCascade(true);
    }
}

CPrstSecuredObjectImpl::CPrstSecuredObjectImpl(CPrstContext* context, const CPrstID& id,
                                               bool persistent)
    : CIPersistentObject(context, id, securedTableName(), persistent), QEL_MEMBERSHIPS_REF {
    _registerMemberships();
    setCascade(true);
}

CPrstSecuredObjectImpl::CPrstSecuredObjectImpl(CPrstController* controller, int)
    : CIPersistentObject(controller, prstClassName(), false, securedTableName(), securedTableName(),
                         true),
      QEL_MEMBERSHIPS_REF {
    _registerMemberships();
    setCascade(true);
}

#undef QEL_MEMBERSHIPS_REF

CPrstSecuredObjectImpl::~CPrstSecuredObjectImpl() = default;

const std::string& CPrstSecuredObjectImpl::prstClassName() {
    static const std::string name("CPrstSecuredObjectImpl");
    return name;
}

const std::string& CPrstSecuredObjectImpl::securedTableName() {
    static const std::string name("qel_secured_object");
    return name;
}

CDomainMembershipsProxy CPrstSecuredObjectImpl::membershipsProxy() const {
    return CDomainMembershipsProxy(const_cast<CPrstSecuredObjectImpl*>(this));
}

CDomainMembershipsProxy CPrstSecuredObjectImpl::membershipsProxy() {
    CDomainMembershipsProxy proxy(this);
    proxy.setRecomputeOnRelease(true);
    return proxy;
}

const std::string& CPrstSecuredObjectImpl::membershipsColumnName() {
    static const std::string name("DOM_MEMBERSHIPS_REF");
    return name;
}

CPrstID CPrstSecuredObjectImpl::_membershipsID() {
    return CPrstID(CPrstDomainMemberships::prstClassName(), 0,
                   CPrstSimpleID(CPrstDomainMemberships::membershipsTable(), -1));
}

void CPrstSecuredObjectImpl::setMemberships(const CDomainMemberships& memberships) {
    const auto* stored = dynamic_cast<const CPrstDomainMemberships*>(&memberships);
    if (stored == nullptr)
        QEL_THROW(CPrstException<18>, "CPrstSecuredObjectImpl::domainMemberships",
                  CMessage("Cannot set secured object domain memberships."),
                  CMessage("Wrong subclass."));
    _membershipsRef = const_cast<CPrstDomainMemberships*>(stored);
    _cache = nullptr;
}

// The memberships class gets its class prototype on the session when it has none yet.
void CPrstSecuredObjectImpl::_registerMemberships() {
    CPrstUserClassFactory<CPrstDomainMemberships>(parentSession())
        .registerPrototype<CPrstDomainMemberships>(CPrstDomainMemberships::prstClassName());
}

// A new memberships record through the class factory, a member of Administrators.
void CPrstSecuredObjectImpl::_makeMemberships() {
    CPrstDomainMemberships* made =
        CPrstUserClassFactory<CPrstDomainMemberships>(dbSession())
            .createNew(CPrstDomainMemberships::prstClassName(),
                       CPrstDomainMemberships::membershipsTable(), 0, nullptr);
    _membershipsRef = CPrstUserClassPtr<CPrstDomainMemberships>(dbSession(), made);
    _membershipsRef.markForCommit();
    made->addMembershipIfAbsent(CDomainID::administrators(), CDomainID::UserRole);
}

void CPrstSecuredObjectImpl::_postConstruction(int32_t flag) {
    // The memberships load on first use, not with the record.
    const bool cascade = _membershipsRef.cascade();
    _membershipsRef.setCascade(false);
    try {
        CIPersistentObject::_postConstruction(flag);
    } catch (...) {
        _membershipsRef.setCascade(cascade);
        throw;
    }
    _membershipsRef.setCascade(cascade);
    if (_mode == 1 && isPersistent() && !_membershipsRef.holdsObject() &&
        _membershipsRef.value() < 0)
        _makeMemberships();
}

void CPrstSecuredObjectImpl::_releaseReferences() {
    CIPersistentObject::_releaseReferences();
    static const CPrstID memberships = _membershipsID();
    _membershipsRef.rebind(memberships);
    _cache = nullptr;
}

bool CPrstSecuredObjectImpl::_reusable() const {
    return _mode == 1 && isPersistent() && !isDeleted() && !isModified() && !isInternal() &&
           !isPrototypeInstance() && CASecuredObjectImpl::rights().value() == CAccessRights::All &&
           accessorName() == "*" && token().tableRights().empty() && administrator() &&
           userAccessor();
}

CPrstDomainMemberships& CPrstSecuredObjectImpl::membershipsRecord() const {
    if (_cache != nullptr)
        return *_cache;
    auto* self = const_cast<CPrstSecuredObjectImpl*>(this);
    if (!_membershipsRef.holdsObject() && _membershipsRef.value() < 0 && _mode == 1)
        self->_makeMemberships();
    // A loaded reference whose pointer names no key yet loads by the column's key.
    auto& pointer = self->_membershipsRef.pointer();
    if (pointer.get() == nullptr && !pointer._hasRecord() && _membershipsRef.value() >= 0)
        pointer.setKey(_membershipsRef.value());
    _cache = &**self->_membershipsRef.operator->();
    if (_cache->context() == nullptr)
        _cache->setContext(context());
    return *_cache;
}

void CPrstSecuredObjectImpl::_passToMemberships(int32_t key, const std::string& table) {
    membershipsRecord().setOwner(key, table);
}

void CPrstSecuredObjectImpl::string(const std::string& text) {
    membershipsRecord().clearMemberships(false);
    addDomains(text);
}

std::string CPrstSecuredObjectImpl::string() const {
    std::string text;
    if (_readAheadList(text))
        return text;
    return domainList(membershipsRecord().string());
}

std::string CPrstSecuredObjectImpl::domainList(const std::string& membershipsText) {
    const CStringMap lines(membershipsText, "\n");
    std::string text;
    for (const auto& [name, type] : lines) {
        if (!text.empty())
            text += ',';
        text += name;
    }
    return text;
}

bool CPrstSecuredObjectImpl::_readAheadList(std::string& text) const {
    if (_cache != nullptr || _membershipsRef.holdsObject() || _membershipsRef.value() < 0)
        return false;
    // The session whose proxies the class prototypes load through.
    CPrstDBSession* session = parentSession();
    const std::string& table = CPrstDomainMemberships::membershipsTable();
    if (session == nullptr || !session->hasProxy(table))
        return false;
    CPrstReadAhead& ahead = (*session)[table]->readAhead();
    if (ahead.empty())
        return false;
    // The memberships take this object's context when they load, and with it its flag.
    const bool numbers = context() != nullptr && context()->flag();
    return ahead.takeText(CPrstSecuredReadAhead::listTag(numbers), _membershipsRef.value(), text);
}

namespace {
// The first object of a selection; the others are deleted.
std::unique_ptr<CPrstDomain> firstDomain(CPrstDomain::ObjectListPtr list) {
    std::unique_ptr<CPrstDomain> first;
    if (list == nullptr)
        return first;
    if (!list->empty()) {
        first.reset(list->front());
        list->pop_front();
    }
    for (CPrstDomain* other : *list)
        delete other;
    return first;
}

CPrstDomain domainProbe(const CPrstUserBase& from) {
    return CPrstProbe<CPrstDomain>::make(from, CPrstDomain::domainsTable());
}
} // namespace

int32_t CPrstSecuredObjectImpl::evalDomainType(const CDomainID& domain) const {
    if (domain.id() == CDomainID::administrators().id() ||
        domain.id() == CDomainID::observers().id())
        return CDomainID::UserRole;
    CPrstDomain probe = domainProbe(*this);
    std::unique_ptr<CPrstDomain> found = firstDomain(probe.selectByOID(domain.id(), kPrstDBMode));
    return found != nullptr && found->domainType() == CDomainID::UserRole ? CDomainID::UserRole
                                                                          : CDomainID::Device;
}

int32_t CPrstSecuredObjectImpl::string(const std::string& item, CDomainID& domain) const {
    domain = CDomainID::administrators();
    CPrstDomain probe = domainProbe(*this);
    std::unique_ptr<CPrstDomain> found =
        firstDomain(probe.selectByName(item, kPrstDBMode, CPrstController::defaultBatchSize));
    if (found == nullptr && !item.empty() && item[0] != '+' && item[0] != '-') {
        const CNumberConversion number(item, 10);
        if (number.isValid() && !number.isNegative() && number.value() <= 2147483647u)
            found =
                firstDomain(probe.selectByOID(static_cast<int32_t>(number.value()), kPrstDBMode));
    }
    if (found == nullptr)
        QEL_THROW(CException, "CPrstSecuredObjectImpl::string",
                  CMessage("Cannot serialize secured object from text."),
                  CMessage("Domain '%1' does not exist.") << item);
    domain = CDomainID(found->oid());
    return evalDomainType(domain);
}

template <class F> void CPrstSecuredObjectImpl::_eachItem(const std::string& text, F&& visit) {
    std::set<std::string> seen;
    std::string rest = text;
    std::string item;
    while (qel_text::token(rest, ',', item)) {
        qel_text::trimLeft(item, ' ');
        if (seen.insert(item).second)
            visit(item);
    }
}

void CPrstSecuredObjectImpl::_applyDomain(const ResolvedDomain& resolved, bool add,
                                          std::set<int32_t>& applied) {
    // A domain named twice (by name and by id, say) is applied once: a second removal would
    // find no membership left.
    if (resolved.domain == CDomainID::administrators() ||
        !applied.insert(resolved.domain.id()).second)
        return;
    if (add)
        membershipsRecord().addMembership(resolved.domain.id(), resolved.type);
    else
        membershipsRecord().removeMembership(resolved.domain.id(), false);
}

void CPrstSecuredObjectImpl::_applyDomains(const std::string& text, bool add) {
    std::set<int32_t> applied;
    _eachItem(text, [&](const std::string& item) {
        ResolvedDomain resolved{CDomainID(), 0};
        resolved.type = string(item, resolved.domain);
        _applyDomain(resolved, add, applied);
    });
    setRights(computeRights());
}

void CPrstSecuredObjectImpl::_applyDomains(const ResolvedDomains& domains, bool add) {
    std::set<int32_t> applied;
    for (const ResolvedDomain& resolved : domains)
        _applyDomain(resolved, add, applied);
    setRights(computeRights());
}

CPrstSecuredObjectImpl::ResolvedDomains
CPrstSecuredObjectImpl::resolveDomains(const std::string& text) const {
    ResolvedDomains domains;
    _eachItem(text, [&](const std::string& item) {
        ResolvedDomain resolved{CDomainID(), 0};
        resolved.type = string(item, resolved.domain);
        domains.push_back(resolved);
    });
    return domains;
}

void CPrstSecuredObjectImpl::addDomains(const std::string& text) {
    _applyDomains(text, true);
}

void CPrstSecuredObjectImpl::removeDomains(const std::string& text) {
    _applyDomains(text, false);
}

void CPrstSecuredObjectImpl::replaceDomains(const ResolvedDomains& domains) {
    membershipsRecord().clearMemberships(false);
    _applyDomains(domains, true);
}

void CPrstSecuredObjectImpl::addDomains(const ResolvedDomains& domains) {
    _applyDomains(domains, true);
}

void CPrstSecuredObjectImpl::removeDomains(const ResolvedDomains& domains) {
    _applyDomains(domains, false);
}

CPrstSecuredObjectImpl* CPrstSecuredObjectImpl::_newInstance(const CPrstID& id, bool persistent) {
    auto* made = new CPrstSecuredObjectImpl(context(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstSecuredObjectImpl* CPrstSecuredObjectImpl::_newInstance(bool persistent) {
    auto* made = new CPrstSecuredObjectImpl(context(), persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

int32_t CPrstSecuredObjectImpl::domainSelectArgs(const std::set<int32_t>& domains,
                                                 const std::string& table, CStringMap& arguments) {
    int32_t n = 0;
    for (const int32_t id : domains) {
        ++n;
        arguments.setLong("DOMAIN_ID_" + std::to_string(n), id);
        arguments.set("SRC_TABLE_" + std::to_string(n),
                      std::to_string(static_cast<uint32_t>(id)) + "_" + table);
    }
    arguments.setLong("DOM_ID_COUNT", n);
    return n;
}

template class CIPersistentObject<CPrstSecuredObjectImpl>;

} // namespace qel
