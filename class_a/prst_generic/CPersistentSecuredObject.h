// class_a/prst_generic/CPersistentSecuredObject.h
#pragma once
#include "class_a/oodb_persistence/CFirstClassObject.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstRefAttr.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/prst_generic/CPrstProbe.h"
#include "class_a/prst_generic/CPrstSecuredObjectImpl.h"
#include "class_a/security/CSecurityException.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CSTInvasiveOwnerPolicy.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel {

/// A first-class record under access control: it owns a secured-object record through
/// SECURED_REF (written before the object's own records, removed with it), answers the
/// secured-object questions from that record, and refuses to commit a changed or removed
/// object without the write right.
///
/// Access control is inert as built here: a new secured-object record has every right and no
/// strategy lowers them, so the check refuses only what code restricted itself. Peers and the
/// console are checked where they connect; this check is not the protection against them.
/// The members are in CPersistentSecuredObject.inl, compiled once per record class where the
/// class declares its instantiation.
template <class T>
class CPersistentSecuredObject : public CFirstClassObject<T> {
    using Base = CFirstClassObject<T>;

public:
    using Secured = CPrstRefAttr<T, CPrstSecuredObjectImpl>;

    /// The stored object of the identity; its secured-object record loads on first use.
    CPersistentSecuredObject(CPrstContext* context, const CPrstID& id, const std::string& table,
                             bool persistent)
        : Base(context, id, table, persistent),
          _secured(securedColumnName(), table, securedID(), this, true) {
        this->setCascade(true);
    }
    /// A new object with a new secured-object record, made by the session's factories; the
    /// object's own records come from its class's factory (createNew with this object).
    CPersistentSecuredObject(CPrstContext* context, const std::string& className, bool multiLevel,
                             const std::string& table, const std::string& prototype,
                             bool persistent)
        : Base(context, className, multiLevel, table, prototype, persistent),
          _secured(securedColumnName(), table, _newRecord(this->dbSession()), this, true) {
        _secured.markForCommit();
        this->setCascade(true);
    }
    /// The form class prototypes make stored objects with; the secured-object record comes by
    /// the stored reference.
    CPersistentSecuredObject(CPrstController* controller, const CPrstID& id,
                             const std::string& table, bool persistent)
        : Base(controller, id, table, persistent),
          _secured(securedColumnName(), table, securedID(), this, true) {
        this->setCascade(true);
    }
    /// A copy for a new object: the first-class part and the reference to the source's
    /// secured-object record, which the copy shares as every copy of a reference does.
    CPersistentSecuredObject(const CPersistentSecuredObject& other)
        : Base(other), _secured(other._secured, this) {
        this->setCascade(true);
    }
    ~CPersistentSecuredObject() override = default;

    /// Refused (CSecurityException, "Access denied.") for a changed or removed object whose
    /// record lacks the write right; nothing is written then.
    void commit(int32_t argument, int32_t mode) override;

    /// An object made new by a class prototype (its main key -1) that holds no secured-object
    /// record yet gets a new one before its records are made.
    void _postConstruction(int32_t flag) override;

    /// The secured-object record loads again, by the key of the records bound next, into the
    /// object that held the last one when nothing else refers to it.
    void _releaseReferences() override;

    CAccessRights rights() const override { return _record().rights(); }
    void setRights(const CAccessRights& rights) override { _record().setRights(rights); }
    void clearRights() override { _record().clearRights(); }
    bool isSecured() const override { return true; }
    CAccessRights effectiveRights(const std::string& table) const override {
        return _record().effectiveRights(table);
    }
    void setToken(const CUserAccessToken& token) override { _record().setToken(token); }
    void setDeviceAccessor(const std::string& name) override { _record().setDeviceAccessor(name); }
    void setUserAccessor(const std::string& name) override { _record().setUserAccessor(name); }
    /// The secured-object record, loaded when not held yet.
    CPrstSecuredObjectImpl& securedObject() const { return _record(); }
    const Secured& securedRef() const { return _secured; }

    static const std::string& securedColumnName() {
        static const std::string name("SECURED_REF");
        return name;
    }
    static CPrstID securedID() {
        return CPrstID(CPrstSecuredObjectImpl::prstClassName(), 0,
                       CPrstSimpleID(CPrstSecuredObjectImpl::securedTableName(), -1));
    }

    /// The domain keys of a record text: "domains" replaces the memberships (Administrators
    /// stays); without it, when `observersWhenAbsent`, the built-in read-only role (Observers)
    /// is added; then "domains+" adds and "domains-" removes the listed domains.
    void _setDomains(const CStringMap& map, bool observersWhenAbsent);
    /// The items of the domain keys present, each key's resolved as `_setDomains` resolves
    /// them; nothing is changed. Throws for the first item that names no domain.
    struct DomainKeys {
        std::optional<CPrstSecuredObjectImpl::ResolvedDomains> replace;
        std::optional<CPrstSecuredObjectImpl::ResolvedDomains> add;
        std::optional<CPrstSecuredObjectImpl::ResolvedDomains> remove;
    };
    DomainKeys _resolveDomains(const CStringMap& map) const;
    /// As `_setDomains`, with the keys resolved before: the same changes in the same order.
    void _setDomains(const DomainKeys& keys, bool observersWhenAbsent);

protected:
    /// Refuses the commit when a record of the list (all deleted here) other than this one
    /// is found: `what` names the clash ("A domain named 'x'").
    void _refuseTaken(typename Base::ObjectListPtr found, const char* method,
                      const std::string& what);
    /// The map's text; a value with a line break is refused.
    static std::string _checkedText(const CStringMap& map, const char* method,
                                    const std::string& kind);
    /// Refuses a text form's value that a record's text cannot carry (a line break, a NUL
    /// byte), so that what is stored can always be written as text again.
    static void _refuseUnwritable(const CStringMap& map, const char* method,
                                  const std::string& failure);
    /// A probe of the class that selects without loading anything of its own (a template, so
    /// that the explicit instantiation for an abstract class leaves it out).
    template <class U = T> U _probe() const {
        return CPrstProbe<U>::make(*this, this->id().simpleID().prototype());
    }

private:
    static CPrstSecuredObjectImpl* _newRecord(CPrstDBSession* session);
    /// Records loaded through the reference take this object's context (its flag and forms).
    CPrstSecuredObjectImpl& _record() const;

    /// The reference's record loaded into the spare object, as the reference would load it
    /// into a new one; the spare goes in any case.
    void _loadIntoSpare() const;
    static const CPrstID& _securedID() {
        static const CPrstID id = securedID();
        return id;
    }

    Secured _secured;
    /// The object that held the last records' secured-object record, emptied for the next.
    mutable CGeneralPtr<CPrstSecuredObjectImpl, CSTInvasiveOwnerPolicy> _spare;
};

} // namespace qel
