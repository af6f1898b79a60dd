// class_b/dhcp/dhcp_database/CPrstPoolMark.h
#pragma once
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPersistentSecuredObject.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CStringMap.h"
#include "class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.h"
#include "class_b/dhcp/dhcp_database/CDHCPRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPController.h"

#include <string>

namespace qel {

/// What the address and network pool marks share: one IP address marked for one pool, named
/// by the pool's object id, in a table of the class and the family digit. C names its table
/// base (C::marksTableBase), its select statement (C::poolStatement) and whether its text
/// carries "mod_time" (C::textHasModTime). The text form has no domain keys.
template <class C> class CPrstPoolMark : public qel::CPersistentSecuredObject<C> {
    using Base = qel::CPersistentSecuredObject<C>;

public:
    using ObjectListPtr = typename Base::ObjectListPtr;

    // A null context adds nothing, so the result is the bare base name; with a context whose
    // family text is "4", a base of "marks" gives "marks4". It is static because the constructors
    // call it while the object is still being built.
    static std::string marksTable(const CPrstDHCPContext* context) {
        return C::marksTableBase() + (context == nullptr ? "" : context->protocolFamily().text());
    }

    int32_t poolOid() const { return _poolOid.value(); }
    void setPoolOid(int32_t oid) { _poolOid.value(oid); }
    const qel::CIPAddress& mark() const { return _mark.value(); }
    /// Refuses an address of another family than the context's.
    void setMark(const qel::CIPAddress& address) {
        // Without a context there is no family to compare with, so any address is accepted. The
        // assignment below has no guard of its own and relies on fail not returning.
        if (_dhcpContext != nullptr && address.family() != _dhcpContext->protocolFamily().value())
            CDHCPRecordText::fail(C::setMethod(), kFailed(),
                                  "The mark is no address of the pool's family.");
        _mark.value(address);
    }
    // May be null, as the constructors accept a null context.
    virtual CPrstDHCPContext* dhcpContext() const { return _dhcpContext; }

    /// The pool's marks, through the class's statement with "POOL_OID".
    virtual ObjectListPtr selectByPool(int32_t poolOid, int32_t mode, int32_t count) {
        qel::CStringMap arguments(false);
        arguments.setLong("POOL_OID", poolOid);
        return this->fastSelect(C::poolStatement(), arguments, qel::kPrstInstanceMode, mode, count);
    }

    void string(const std::string& text) override { _set(qel::CStringMap(text)); }
    // Values are assigned as they are read, not after the whole text is checked. A text with
    // pool_oid=7 and no mark key is refused at the mark, after the pool id has already become 7.
    void _set(const qel::CStringMap& map) {
        CDHCPRecordText::readOID(*this, map, C::setMethod(), kFailed());
        if (!map.exists("pool_oid"))
            CDHCPRecordText::fail(C::setMethod(), kFailed(), "Missing 'pool_oid' key.");
        int32_t pool = 0;
        if (!CDHCPRecordText::parseLong(map.get("pool_oid"), pool))
            CDHCPRecordText::fail(C::setMethod(), kFailed(), "Invalid value of key 'pool_oid'.");
        setPoolOid(pool);
        if (!map.exists("mark"))
            CDHCPRecordText::fail(C::setMethod(), kFailed(), "Missing 'mark' key.");
        // The text is checked here before an address is built from it; whether its family fits the
        // context is left to setMark.
        if (!qel::CIPAddress::isValidText(map.get("mark")))
            CDHCPRecordText::fail(C::setMethod(), kFailed(), "Invalid address in key 'mark'.");
        setMark(qel::CIPAddress(map.get("mark")));
        if (C::textHasModTime())
            CDHCPRecordText::readModTime(*this, map, C::setMethod(), kFailed());
    }
    /// "pool_oid", "mark" and "oid"; address marks add "mod_time".
    std::string string() const override {
        qel::CStringMap map(false);
        map.setLong("pool_oid", poolOid());
        map.set("mark", mark().string());
        // The keys written here are the ones _set reads, so a key added to one side needs its
        // counterpart in the other.
        map.setLong("oid", this->oid());
        if (C::textHasModTime())
            map.set("mod_time", this->modTime().dateUTC());
        return CDHCPRecordText::join(map, C::writeMethod(), "Cannot write a pool mark record as text.");
    }
    std::string levelClassName() const override { return C::prstClassName(); }
    // Carries this object's instance mode over to the new one, which the overload without an
    // identity does not do. Both overloads need C to have constructors with matching parameters.
    C* _newInstance(const qel::CPrstID& id, bool persistent) override {
        auto* made = new C(_dhcpContext, id, persistent);
        made->setInstanceMode(this->instanceMode());
        return made;
    }
    C* _newInstance(bool persistent) override { return new C(_dhcpContext, persistent); }

protected:
    // The base is built before any member, so its arguments come from the context parameter and
    // not from _dhcpContext.
    CPrstPoolMark(CPrstDHCPContext* context, bool persistent)
        : Base(prst(context), C::prstClassName(), false, marksTable(context), marksTable(context),
               persistent),
          _dhcpContext(context), _poolOid("POOL_OID", qel::CDBFieldType::dbTypeLong(), marksTable(context), this),
          _mark("MARK", qel::CDBFieldType::dbTypeIPAddress(), marksTable(context), defaultMark(context), this) {}
    CPrstPoolMark(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent)
        : Base(prst(context), id, marksTable(context), persistent), _dhcpContext(context),
          _poolOid("POOL_OID", qel::CDBFieldType::dbTypeLong(), marksTable(context), this),
          _mark("MARK", qel::CDBFieldType::dbTypeIPAddress(), marksTable(context), defaultMark(context), this) {}
    // The attributes are rebuilt with this object as their owner, while the context pointer is
    // shared with the source.
    CPrstPoolMark(const CPrstPoolMark& other)
        : Base(other), _dhcpContext(other._dhcpContext), _poolOid(other._poolOid, this),
          _mark(other._mark, this) {}
    /// Unless assigned to itself: the first-class part, the secured-object record's
    /// memberships, POOL_OID and MARK.
    CPrstPoolMark& operator=(const CPrstPoolMark& other) {
        // The target keeps its own _dhcpContext. The mark is copied attribute to attribute, so the
        // family check in setMark does not run here.
        if (&other != this) {
            qel::CFirstClassObject<C>::operator=(other);
            this->securedObject().setMemberships(other.securedObject().securedMemberships());
            _poolOid = other._poolOid;
            _mark = other._mark;
        }
        return *this;
    }
    // Looks the context up from the controller, twice because the base needs the table name before
    // _dhcpContext is set. The attributes come later and can use the member. The object is always
    // made persistent.
    CPrstPoolMark(qel::CPrstController* controller, const qel::CPrstID& id)
        : Base(controller, id, marksTable(CPrstDHCPController::dhcpContextOf(controller)), true),
          _dhcpContext(CPrstDHCPController::dhcpContextOf(controller)),
          _poolOid("POOL_OID", qel::CDBFieldType::dbTypeLong(), marksTable(_dhcpContext), this),
          _mark("MARK", qel::CDBFieldType::dbTypeIPAddress(), marksTable(_dhcpContext),
                defaultMark(_dhcpContext), this) {}

private:
    static const std::string& kFailed() {
        static const std::string message("Cannot set address pool mark record from text.");
        return message;
    }
    static qel::CPrstContext* prst(CPrstDHCPContext* context) {
        return context == nullptr ? nullptr : &context->prstContext();
    }
    // Gives the MARK column its default: the family's own default address, or UNKNOWN when there
    // is no context or it has no family object.
    static qel::CIPAddress defaultMark(const CPrstDHCPContext* context) {
        if (context == nullptr || context->protocolFamilyObject() == nullptr)
            return qel::CIPAddress(qel::CIPAddress::UNKNOWN);
        return context->protocolFamilyObject()->defaultAddress();
    }

    // Not owned, and used by setMark, so it must outlive the mark. Keep it declared before the
    // attributes: members are initialized in declaration order, and the controller constructor
    // reads it to build both of them.
    CPrstDHCPContext* _dhcpContext;
    qel::CPrstAttr<int32_t> _poolOid;
    qel::CPrstAttr<qel::CIPAddress> _mark;
};

} // namespace qel
