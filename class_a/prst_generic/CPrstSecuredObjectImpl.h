// class_a/prst_generic/CPrstSecuredObjectImpl.h
#pragma once
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CIPersistentObject.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstRefAttr.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.h"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/prst_generic/CPrstDomainMemberships.h"
#include "class_a/prst_generic/CPrstSecuredObjectSide.h"
#include "class_a/security/CDomainMemberships.h"

#include <set>
#include <string>
#include <vector>

namespace qel {

/// The security record of one secured persistent object, in "qel_secured_object": the
/// evaluated rights, accessor and token of the object, and its domain memberships. A new
/// record has every right and is a member of Administrators.
///
/// Access control is inert as built here: every record starts with all rights and no
/// strategy restricts them, so the per-object check of a commit stops only code that cleared
/// or lowered the rights itself. Who may connect and change records is checked where peers
/// and the console connect; this record is no protection against them.
///
/// The memberships are a record of their own (DOM_MEMBERSHIPS_REF), committed, reloaded and
/// removed with this record. A stored record without one (new, or made by a class prototype)
/// gets a new memberships record, holding Administrators, on first use; the default record of
/// the class registration keeps an unstored one.
class CPrstSecuredObjectImpl : public CPrstSecuredObjectSide,
                               public CIPersistentObject<CPrstSecuredObjectImpl> {
public:
    /// A new record.
    explicit CPrstSecuredObjectImpl(CPrstContext* context, bool persistent = true);
    /// The stored record of the identity.
    CPrstSecuredObjectImpl(CPrstContext* context, const CPrstID& id, bool persistent);
    /// The form the class prototype makes records to load into.
    CPrstSecuredObjectImpl(CPrstController* controller, int);
    ~CPrstSecuredObjectImpl() override;

    static const std::string& prstClassName();
    static const std::string& securedTableName();

    // The secured-object side.
    CDomainMembershipsProxy membershipsProxy() const override;
    CDomainMembershipsProxy membershipsProxy() override;
    /// Refers to the given memberships record (CPrstException<18> for any other kind of
    /// memberships); the cached memberships follow.
    void setMemberships(const CDomainMemberships& memberships) override;
    const CDomainMemberships& securedMemberships() const override { return membershipsRecord(); }
    CDomainMemberships& securedMemberships() override { return membershipsRecord(); }
    /// The memberships record, loaded or made on first use.
    CPrstDomainMemberships& membershipsRecord() const;
    /// Hands the owning row's key and table to the memberships before a commit.
    void _passToMemberships(int32_t key, const std::string& table);
    // Both sides answer with the record's rights.
    CAccessRights rights() const override { return CASecuredObjectImpl::rights(); }
    void setRights(const CAccessRights& rights) override { CASecuredObjectImpl::setRights(rights); }
    void clearRights() override { CASecuredObjectImpl::clearRights(); }
    bool isSecured() const override { return true; }
    CAccessRights effectiveRights(const std::string& table) const override {
        return CASecuredObjectImpl::effectiveRights(table);
    }
    void setToken(const CUserAccessToken& token) override { CASecuredObjectImpl::setToken(token); }
    void setDeviceAccessor(const std::string& name) override {
        CASecuredObjectImpl::setDeviceAccessor(name);
    }
    void setUserAccessor(const std::string& name) override {
        CASecuredObjectImpl::setUserAccessor(name);
    }

    /// The role domains: the built-in ones, and domains whose record is of the user-role type.
    int32_t evalDomainType(const CDomainID& domain) const override;

    // The persistent side.
    /// Replaces the memberships by the domains of the comma list (Administrators stays).
    void string(const std::string& text) override;
    /// The member domains' names (ids where no name record exists) joined by ",". Memberships
    /// not loaded yet give the list a read-ahead of their page made from the same rows, once.
    std::string string() const override;
    /// The keys of a memberships text ("<name or id>=<type text>" lines) joined by ",".
    static std::string domainList(const std::string& membershipsText);
    /// One domain by name, else by its unsigned decimal id; the result is the domain's type.
    /// An item that names no domain throws "Domain '%1' does not exist.".
    int32_t string(const std::string& item, CDomainID& domain) const;
    /// Adds or removes the domains of a comma list of names or ids (Administrators neither),
    /// each domain once however often the list names it, then recomputes the rights. The
    /// items before a failing one stay applied.
    void addDomains(const std::string& text);
    void removeDomains(const std::string& text);
    /// A domain an item of a list names, with its type.
    struct ResolvedDomain {
        CDomainID domain;
        int32_t type;
    };
    using ResolvedDomains = std::vector<ResolvedDomain>;
    /// Every distinct item of such a list resolved as `addDomains` resolves it, in list order,
    /// and nothing changed: throws for the first item that names no domain.
    ResolvedDomains resolveDomains(const std::string& text) const;
    /// As `string(text)`, `addDomains` and `removeDomains`, with the domains resolved before.
    void replaceDomains(const ResolvedDomains& domains);
    void addDomains(const ResolvedDomains& domains);
    void removeDomains(const ResolvedDomains& domains);
    std::string levelClassName() const override { return prstClassName(); }
    CPrstSecuredObjectImpl* _newInstance(const CPrstID& id, bool persistent) override;
    CPrstSecuredObjectImpl* _newInstance(bool persistent) override;
    /// A record without stored memberships gets new ones once its own records exist.
    void _postConstruction(int32_t flag) override;
    /// The memberships load again, by the key of the record bound next.
    void _releaseReferences() override;
    /// Whether the object may be bound to another record in place of a new one: stored,
    /// unchanged, and with the rights, accessor and token a loaded record starts with.
    bool _reusable() const;

    /// The domain-id arguments of a domain-filtered selection: "DOMAIN_ID_n" and
    /// "SRC_TABLE_n" ("<id>_<table>") for the n-th id from 1, then "DOM_ID_COUNT"; returns
    /// the count.
    static int32_t domainSelectArgs(const std::set<int32_t>& domains, const std::string& table,
                                    CStringMap& arguments);

    using MembershipsRef = CPrstRefAttr<CPrstSecuredObjectImpl, CPrstDomainMemberships>;
    const MembershipsRef& membershipsRef() const { return _membershipsRef; }
    static const std::string& membershipsColumnName();

private:
    static CPrstID _membershipsID();
    void _makeMemberships();
    /// The list read ahead for the stored memberships not loaded yet, once.
    bool _readAheadList(std::string& text) const;
    void _registerMemberships();
    void _applyDomains(const std::string& text, bool add);
    void _applyDomains(const ResolvedDomains& domains, bool add);
    /// Adds or removes one domain unless it is Administrators or in `applied`, then files it
    /// there.
    void _applyDomain(const ResolvedDomain& resolved, bool add, std::set<int32_t>& applied);
    /// Calls `visit` once with each distinct item of a comma list, its leading blanks off.
    template <class F> static void _eachItem(const std::string& text, F&& visit);

    MembershipsRef _membershipsRef;
    mutable CPrstDomainMemberships* _cache = nullptr;
    /// 1: a stored record without memberships makes them through the factory; 0: the default
    /// record's are made here, unstored.
    int32_t _mode = 1;
};

// The pointer to the record, its base and the record's factory, compiled once, in
// CPrstSecuredObjectImplPtr.cpp and CPrstSecuredObjectImplFactory.cpp.
extern template class CGeneralPtr<CPrstSecuredObjectImpl, CSTInvasiveOwnerPolicy,
                                  CSecuredNoMethodLockPolicy, CNoObjectLockPolicy,
                                  CConstructorDeepCopyPolicy, CSecuredLockProxy>;
extern template class CPrstUserClassPtr<CPrstSecuredObjectImpl>;
extern template class CPrstUserClassFactory<CPrstSecuredObjectImpl>;
extern template class CIPersistentObject<CPrstSecuredObjectImpl>;

} // namespace qel
