// class_a/oodb_persistence/CPrstLinkUserClassPtr.h
#pragma once
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/standard/CSTRefCountNotOwnerPolicy.h"

#include <string>

namespace qel {

/// Two persistent pointers to one S, an owning and a non-owning one, and a flag fixed at
/// construction that selects the end every operation goes to. A link row reaches its source
/// through the non-owning end, so destroying the row never deletes the source. The unselected
/// end stays as built (empty) unless it was copied from a pointer whose unselected end held
/// something.
template <class S, class SESSION = CPrstDBSession> class CPrstLinkUserClassPtr {
public:
    using Owning = CPrstUserClassPtr<S, CSTInvasiveOwnerPolicy, CSecuredNoMethodLockPolicy,
                                     CNoObjectLockPolicy, CConstructorDeepCopyPolicy,
                                     CSecuredLockProxy, CPrstSTRegistrationPolicy, SESSION>;
    using NotOwning = CPrstUserClassPtr<S, CSTRefCountNotOwnerPolicy, CSecuredNoMethodLockPolicy,
                                        CNoObjectLockPolicy, CConstructorDeepCopyPolicy,
                                        CSecuredLockProxy, CPrstSTRegistrationPolicy, SESSION>;
    using ProxyType = typename Owning::ProxyType;

    CPrstLinkUserClassPtr(SESSION* session, Owning pointer, bool own)
        : _session(session), _own(own), _owning(session), _notOwning(session) {
        if (_own)
            _owning = pointer;
        else
            _notOwning.assign(pointer);
    }
    CPrstLinkUserClassPtr(const CPrstLinkUserClassPtr& other) = default;
    CPrstLinkUserClassPtr& operator=(const CPrstLinkUserClassPtr& other) = delete;
    /// The non-owning end goes first.
    virtual ~CPrstLinkUserClassPtr() = default;

    virtual ProxyType operator*() { return _own ? *_owning : *_notOwning; }
    virtual ProxyType operator*() const {
        return _own ? *static_cast<const Owning&>(_owning)
                    : *static_cast<const NotOwning&>(_notOwning);
    }
    virtual ProxyType operator->() { return _own ? _owning.operator->() : _notOwning.operator->(); }
    virtual ProxyType operator->() const {
        return _own ? static_cast<const Owning&>(_owning).operator->()
                    : static_cast<const NotOwning&>(_notOwning).operator->();
    }

    SESSION* session() const { return _session; }
    bool owns() const { return _own; }
    const CPrstID& id() const { return _own ? _owning.id() : _notOwning.id(); }
    S* get() const { return _own ? _owning.get() : _notOwning.get(); }
    void setKey(int32_t key) { _own ? _owning.setKey(key) : _notOwning.setKey(key); }
    void setIdName(const std::string& name) {
        _own ? _owning.setIdName(name) : _notOwning.setIdName(name);
    }
    void setMultiLevel(bool multiLevel) {
        _own ? _owning.setMultiLevel(multiLevel) : _notOwning.setMultiLevel(multiLevel);
    }
    void setLoadFlag(bool flag) { _own ? _owning.setPersistent(flag) : _notOwning.setPersistent(flag); }
    bool loadFlag() const { return _own ? _owning.loadFlag() : _notOwning.loadFlag(); }
    bool _tryLoad() { return _own ? _owning._tryLoad() : _notOwning._tryLoad(); }

    const Owning& owningEnd() const { return _owning; }
    const NotOwning& notOwningEnd() const { return _notOwning; }

private:
    SESSION* _session;
    bool _own;
    // Destroyed in reverse order: the non-owning end first.
    Owning _owning;
    NotOwning _notOwning;
};

} // namespace qel
