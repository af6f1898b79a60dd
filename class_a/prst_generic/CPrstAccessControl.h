// class_a/prst_generic/CPrstAccessControl.h
#pragma once
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CFirstClassObject.h"
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstPrototypeFinder.h"
#include "class_a/oodb_persistence/CPrstRefAttr.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstAccount.h"
#include "class_a/prst_generic/CPrstBatch.h"
#include "class_a/security/CAccessID.h"
#include "class_a/security/CDomainID.h"
#include "class_a/security/CSecurityException.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel {

/// What an access-control entry needs of its two sides, specialised for each pair of an
/// account class ACC and a domain-side class DOM: the names, tables and keys of the sides,
/// and the look-ups of accounts and domain-side records by name and by id.
template <class ACC, class DOM> struct CPrstAccessSides;

/// The session the look-ups of an entry's sides run in: its parent session when it has one.
inline CPrstDBSession* accessSideSession(const CPrstUserBase& entry) {
    return entry.parentSession() != nullptr ? entry.parentSession() : entry.dbSession();
}
/// The registered prototype of T in that session.
template <class T> T* accessSidePrototype(const CPrstUserBase& entry) {
    return CPrstPrototypeFinder<T>(accessSideSession(entry)->abstractFactory()).prototype();
}

/// One grant of a domain side (a domain for device accounts, a role for user accounts) to an
/// account, as a first-class record that is not itself secured: the account's access id and
/// the domain side's id, with references to both records. In its text form both appear by
/// name ("access_id" and the side's key). Its commit is refused without the write right on
/// the referenced account.
template <class ACC, class DOM>
class CPrstAccessControl : public CFirstClassObject<CPrstAccessControl<ACC, DOM>> {
    using Self = CPrstAccessControl<ACC, DOM>;
    using Base = CFirstClassObject<Self>;

public:
    using Sides = CPrstAccessSides<ACC, DOM>;
    using DomainRef = CPrstRefAttr<Self, DOM>;
    using AccountRef = CPrstRefAttr<Self, CPrstAccount>;
    using DomainPtr = typename DomainRef::Pointer;
    using AccountPtr = typename AccountRef::Pointer;
    using typename Base::ObjectListPtr;

    CPrstAccessControl(CPrstContext* context, const std::string& className,
                       const std::string& table, const CDomainID& domain, bool persistent)
        : Base(context, className, false, table, table, persistent),
          _accessID("ACCESS_ID", CDBFieldType::dbTypeAccessId(), table, CAccessID(0), this),
          _domainID("DOMAIN_ID", CDBFieldType::dbTypeDomainId(), table, domain, this),
          _domainRef("DOMAIN_REF", table, _domainIdentity(), this, false),
          _accountRef("ACCOUNT_REF", table, _accountIdentity(), this, false) {
        this->setCascade(false);
    }
    CPrstAccessControl(CPrstContext* context, const CPrstID& id, const std::string& table,
                       const CDomainID& domain, bool persistent)
        : Base(context, id, table, persistent),
          _accessID("ACCESS_ID", CDBFieldType::dbTypeAccessId(), table, this),
          _domainID("DOMAIN_ID", CDBFieldType::dbTypeDomainId(), table, this),
          _domainRef("DOMAIN_REF", table, _domainIdentity(), this, false),
          _accountRef("ACCOUNT_REF", table, _accountIdentity(), this, false) {
        (void)domain;
        this->setCascade(false);
    }
    CPrstAccessControl(CPrstController* controller, const CPrstID& id, const std::string& table)
        : Base(controller, id, table, true),
          _accessID("ACCESS_ID", CDBFieldType::dbTypeAccessId(), table, this),
          _domainID("DOMAIN_ID", CDBFieldType::dbTypeDomainId(), table, this),
          _domainRef("DOMAIN_REF", table, _domainIdentity(), this, false),
          _accountRef("ACCOUNT_REF", table, _accountIdentity(), this, false) {
        this->setCascade(false);
    }
    ~CPrstAccessControl() override = default;

    static const std::string& accessIDTag() {
        static const std::string tag("accesscontrol.accessid");
        return tag;
    }
    static const std::string& domainIDTag() {
        static const std::string tag("accesscontrol.domainid");
        return tag;
    }

    CAccessID accessID() const { return _accessID.value(); }
    /// Sets the account side from an access id; the account must exist.
    void accessID(const CAccessID& id) {
        if (_domainRef.holdsObject())
            setDomain(_domainRef.pointer());
        _account(id);
    }
    CDomainID domainID() const { return _domainID.value(); }
    /// Sets the domain side from its id; exactly one record must have it.
    void domainID(const CDomainID& id) {
        int32_t matches = 0;
        DomainPtr found = Sides::domainByID(*this, id.id(), matches);
        if (matches != 1)
            QEL_THROW(CPrstException<14>, "CPrstAccessControl<ACC,DOM>::domainID",
                      CMessage("Cannot set access control domain id attribute."),
                      CMessage("Database inconsistency with %1 matches for domain id %2.")
                          << std::to_string(static_cast<uint32_t>(matches)) << id.id());
        setDomain(found);
    }
    DomainPtr domain() const { return _domainRef.pointer(); }
    void setDomain(const DomainPtr& domain) {
        _domainID.value(CDomainID(domain.get() != nullptr ? domain.get()->oid() : -1,
                                  CDomainID::Device));
        _domainRef = domain;
    }
    AccountPtr account() const { return _accountRef.pointer(); }
    void setAccount(const AccountPtr& account) {
        _accountRef = account;
        _accessID.value(account.get() != nullptr ? account.get()->accessID() : CAccessID(-1));
    }

    /// The entries of an access id (one batch of at most `count`).
    ObjectListPtr selectByAccessID(const CAccessID& id, int32_t mode, int32_t count) {
        CStringMap arguments(false);
        arguments.setLong("ACCESS_ID", id.id());
        return this->fastSelect(accessIDTag(), arguments, kPrstInstanceMode, mode, count);
    }
    ObjectListPtr selectByDomainID(const CDomainID& id, int32_t mode, int32_t count) {
        CStringMap arguments(false);
        arguments.setLong("DOMAIN_ID", id.id());
        return this->fastSelect(domainIDTag(), arguments, kPrstInstanceMode, mode, count);
    }

    void string(const std::string& text) override { _set(CStringMap(text)); }
    std::string string() const override {
        CStringMap map(false);
        const bool numbers = _flag();
        map.set("access_id", numbers ? std::to_string(accessID().id())
                                     : _toAccountName(accessID()));
        map.set(Sides::domainKey(),
                numbers ? std::to_string(domainID().id()) : _toName(domainID().id()));
        map.setLong("oid", this->oid());
        map.set("mod_time", this->modTime().dateUTC());
        for (const auto& [key, value] : map)
            CPrstAccount::_checkValue(key, value);
        return map.string();
    }
    /// Refused without the write right on the referenced account.
    void commit(int32_t argument, int32_t mode) override {
        if ((this->isModified() || this->isDeleted()) && _accountRef.holdsObject() &&
            !_accountRef.pointer().get()->rights().allows(CAccessRights::Write))
            throwException<CSecurityException>(
                QEL_SITE, typeName<decltype(this)>(), "CPrstAccessControl<ACC,DOM>::commit",
                CMessage("Cannot commit record %1 of class %2.")
                    << this->oid() << this->userClassName(),
                CMessage("Access denied."), CException::Error, this);
        Base::commit(argument, mode);
    }

    void _set(const CStringMap& map) {
        if (map.exists("oid"))
            this->setOID(map.getLong("oid"));
        if (!map.exists("access_id"))
            _failSet("Missing 'access_id' key.");
        accessID(_translateAccessID(map.get("access_id")));
        if (!map.exists(Sides::domainKey()))
            _failSet("Missing 'domain_id' key.");
        domainID(CDomainID(_toOID(map.get(Sides::domainKey())), CDomainID::Device));
        if (map.exists("mod_time")) {
            CTimeT time(0);
            time.parseDateUTC(map.get("mod_time"));
            this->setModTime(time);
        }
    }
    /// An account name (or, when no account has it, an unsigned number) to an access id.
    CAccessID _translateAccessID(const std::string& text) const {
        const CNumberConversion number(text, 10);
        if (_flag())
            return CAccessID(_magnitude(text, number));
        const std::optional<int32_t> found = Sides::accessIDByName(*this, text);
        if (found.has_value())
            return CAccessID(*found);
        if (_unsigned(text, number))
            return CAccessID(static_cast<int32_t>(number.value()));
        QEL_THROW(CException, "CPrstAccessControl<ACC,DOM>::_translateAccessID",
                  CMessage("Cannot find account '%1'.") << text,
                  CMessage("Account doesn't exist."));
    }
    void _account(const CAccessID& id) {
        _accessID.value(id);
        AccountPtr found = Sides::accountByID(*this, id.id());
        if (found.get() == nullptr)
            QEL_THROW(CException, "CPrstAccessControl<ACC,DOM>::_account",
                      CMessage("Cannot find account with id '%1'.") << id.id(),
                      CMessage("No such account."));
        _accountRef = found;
    }
    std::string _toAccountName(const CAccessID& id) const {
        AccountPtr found = Sides::accountByID(const_cast<Self&>(*this), id.id());
        if (found.get() == nullptr)
            QEL_THROW(CException, "CPrstAccessControl<ACC,DOM>::_toAccountName",
                      CMessage("Cannot find the name of account '%1'.") << id.id(),
                      CMessage("No such account."));
        return found.get()->name();
    }
    /// A domain-side name (or, when no record has it, an unsigned number) to its object id.
    int32_t _toOID(const std::string& text) const {
        const CNumberConversion number(text, 10);
        if (_flag())
            return _magnitude(text, number);
        const std::optional<int32_t> found = Sides::oidByName(*this, text);
        if (found.has_value())
            return *found;
        if (_unsigned(text, number))
            return static_cast<int32_t>(number.value());
        QEL_THROW(CException, "COIDTranslator<SRC,DEST>::toOID",
                  CMessage("Cannot convert name '%1' to an oid.") << text,
                  CMessage("No such record of type '%1'.") << Sides::domainTypeName());
    }
    std::string _toName(int32_t oid) const {
        if (_flag())
            return std::to_string(oid);
        int32_t matches = 0;
        DomainPtr found = Sides::domainByID(const_cast<Self&>(*this), oid, matches);
        if (found.get() == nullptr)
            QEL_THROW(CException, "COIDTranslator<SRC,DEST>::_toName",
                      CMessage("Cannot convert oid %1 to a name.") << oid,
                      CMessage("No such record of type '%1'.") << Sides::domainTypeName());
        return Sides::nameOf(*found.get());
    }

private:
    static CPrstID _domainIdentity() {
        return CPrstID(Sides::domainClass(), 0, CPrstSimpleID(Sides::domainTable(), -1));
    }
    static CPrstID _accountIdentity() {
        return CPrstID(Sides::accountClass(), 0, CPrstSimpleID(Sides::accountTable(), -1));
    }
    bool _flag() const { return this->context() != nullptr && this->context()->flag(); }
    // A number's magnitude for the numbers-only form; a text that is no number throws the
    // number conversion's error.
    static int32_t _magnitude(const std::string& text, const CNumberConversion& number) {
        if (!number.isValid() || text.empty())
            CNumberConversion::toLong(text.empty() ? std::string("-") : text, 10);
        return static_cast<int32_t>(number.value());
    }
    static bool _unsigned(const std::string& text, const CNumberConversion& number) {
        return number.isValid() && !text.empty() && !number.isSigned() &&
               number.value() <= 0x7FFFFFFFull;
    }
    void _failSet(const char* reason) const {
        QEL_THROW(CException, "CPrstAccessControl<ACC,DOM>::_set",
                  CMessage("Failed to set an access control record from text."),
                  CMessage(reason));
    }

    CPrstAttr<CAccessID> _accessID;
    CPrstAttr<CDomainID> _domainID;
    DomainRef _domainRef;
    AccountRef _accountRef;
};

} // namespace qel
