// class_a/security/CSecuredLockProxy.h
#pragma once
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

namespace qel {

/// The security strategy of persistent pointers (one user or device session per strategy).
/// What the secured policy and proxy use of it: the copy constructor, the virtual destructor,
/// setObject(T*) (stamps the object with the session's token, accessor and rights and
/// remembers it), object(), detachObject() (clears the remembered object's rights) and
/// _readThrow(CSecuredAccess) (the object when the session may read it, else a throw). It must
/// be a complete type wherever a pointer with the secured policy is released.
template <class T> class CSecurityStrategy;

/// Which access of a secured proxy asks for the read check.
enum class CSecuredAccess { Dereference, MemberAccess };

/// What a secured pointer's dereference returns, for one expression. Built with a strategy it
/// hands out the strategy's object only when the strategy's read check passes; built without
/// one it hands out the pointee unchecked. Takes no lock and is never copied.
template <class T, class P> class CSecuredLockProxy {
public:
    using Strategy = CSecurityStrategy<T>;

    /// Unchecked.
    CSecuredLockProxy(T* pointee, const P* policy)
        : _pointee(pointee), _strategy(nullptr), _policy(policy) {}
    /// Checked against the strategy, which is not owned.
    CSecuredLockProxy(Strategy* strategy, const P* policy)
        : _pointee(strategy->object()), _strategy(strategy), _policy(policy) {}
    CSecuredLockProxy(const CSecuredLockProxy&) = delete;
    CSecuredLockProxy& operator=(const CSecuredLockProxy&) = delete;
    virtual ~CSecuredLockProxy() = default;

    // A failed read check passes the strategy's exception on; the object stays as it was.
    virtual const T& operator*() const { return *_checked(CSecuredAccess::Dereference); }
    virtual T& operator*() { return *_checked(CSecuredAccess::Dereference); }
    virtual const T* operator->() const { return _checked(CSecuredAccess::MemberAccess); }
    virtual T* operator->() { return _checked(CSecuredAccess::MemberAccess); }

    const P* policy() const { return _policy; }

private:
    T* _checked(CSecuredAccess access) const {
        if (_strategy == nullptr)
            return _pointee;
        // A strategy without an object has no rights to check.
        if (_pointee == nullptr)
            QEL_THROW(CException,
                      access == CSecuredAccess::Dereference ? "CSecuredLockProxy::operator*"
                                                            : "CSecuredLockProxy::operator->",
                      CMessage("Cannot dereference pointer."), CMessage("Pointee is null."));
        return _strategy->_readThrow(access);
    }

    T* _pointee;
    Strategy* _strategy;
    const P* _policy;
};

} // namespace qel
