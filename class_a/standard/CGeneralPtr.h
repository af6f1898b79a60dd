// class_a/standard/CGeneralPtr.h
#pragma once
#include "class_a/standard/CConstructorDeepCopyPolicy.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CLockProxy.h"
#include "class_a/standard/CMTOwnerPolicy.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CNoMethodLockPolicy.h"
#include "class_a/standard/CNoObjectLockPolicy.h"

#include <cstdint>

namespace qel {

/// The smart pointer in which shared objects travel. Its policies, each applied to T, decide who
/// counts the holders and whether the last one deletes the pointee (owner), what an access locks
/// and which proxy it returns (method lock), and whether holding the pointee holds its own lock
/// (object lock); the copy policy never copies the pointee.
///
/// Policy contract: every policy is constructible by default, from a T*, by copy, and assignable
/// from a policy of its class and from a T*. Owner: increment(), decrement() returning the
/// remaining count, freeCount(), owns(). Method lock: makeProxy() const returning
/// Proxy<T, MethodLockPolicy<T>> by value, freeLock(). Object lock: lock(), unlock().
///
/// The holders that share one count form a family: it starts when a non-null raw pointer is
/// handed over, grows by copying, and ends with the release that brings the count to 0, which
/// frees the count and the family's method-lock data and, when the owner policy owns, deletes the
/// pointee. One pointer object is used by one thread at a time.
///
/// Access operations are virtual: derived pointers replace them. Dereferencing an empty pointer
/// throws "Cannot dereference pointer." ("Pointee is null.") with the module of the code that
/// instantiates the pointer.
template <class T, template <class> class OwnerPolicy = CMTOwnerPolicy,
          template <class> class MethodLockPolicy = CNoMethodLockPolicy,
          template <class> class ObjectLockPolicy = CNoObjectLockPolicy,
          template <class> class CopyPolicy = CConstructorDeepCopyPolicy,
          template <class, class> class Proxy = CLockProxy>
class CGeneralPtr : public OwnerPolicy<T>,
                    public MethodLockPolicy<T>,
                    public ObjectLockPolicy<T>,
                    public CopyPolicy<T> {
    using Owner = OwnerPolicy<T>;
    using MethodLock = MethodLockPolicy<T>;
    using ObjectLock = ObjectLockPolicy<T>;

public:
    using ProxyType = Proxy<T, MethodLockPolicy<T>>;

    /// Empty; allocates nothing.
    CGeneralPtr() = default;
    /// A non-null pointer starts a family of its own at count 1. When an allocation fails the
    /// pointee stays the caller's.
    explicit CGeneralPtr(T* pointee) : Owner(pointee), MethodLock(pointee), ObjectLock(pointee) {
        attach(pointee);
    }
    /// Joins the source's family.
    CGeneralPtr(const CGeneralPtr& other)
        : Owner(other), MethodLock(other), ObjectLock(other), CopyPolicy<T>(other) {
        attach(other._pointee);
    }
    /// Takes the source's place in its family without counting; the source is left empty.
    CGeneralPtr(CGeneralPtr&& other) noexcept
        : Owner(other), MethodLock(other), ObjectLock(other), CopyPolicy<T>(other),
          _pointee(other._pointee) {
        other._forget();
    }
    virtual ~CGeneralPtr() { release(); }

    /// Nothing happens when both hold the same address (also two families of one object, or two
    /// empty pointers). Otherwise joins the source's family; the reference held before is
    /// released after that, so a source that lives inside the old pointee stays valid.
    CGeneralPtr& operator=(const CGeneralPtr& other) {
        if (other._pointee == _pointee)
            return *this;
        CGeneralPtr old;
        old._takeOver(*this);
        static_cast<Owner&>(*this) = static_cast<const Owner&>(other);
        static_cast<MethodLock&>(*this) = static_cast<const MethodLock&>(other);
        static_cast<ObjectLock&>(*this) = static_cast<const ObjectLock&>(other);
        attach(other._pointee);
        return *this;
    }
    /// As the copy, then the source releases its reference and is left empty (a pointer moved
    /// to itself stays as it is).
    CGeneralPtr& operator=(CGeneralPtr&& other) noexcept {
        if (&other == this)
            return *this;
        CGeneralPtr old;
        if (other._pointee == _pointee) {
            old._takeOver(other);
            return *this;
        }
        old._takeOver(*this);
        _takeOver(other);
        return *this;
    }
    /// Nothing happens when the pointer already holds this address. Otherwise releases the
    /// reference held and starts a new family (null: the pointer becomes empty).
    CGeneralPtr& operator=(T* pointee) {
        if (pointee == _pointee)
            return *this;
        release();
        _rebuild(pointee);
        attach(pointee);
        return *this;
    }

    /// Takes the object of a pointer of another owner policy (same method and object locks):
    /// keeps this family when it lives on and holds the same object, otherwise starts a new one;
    /// the method-lock and object-lock state are the source's.
    template <template <class> class OtherOwner>
    void assign(const CGeneralPtr<T, OtherOwner, MethodLockPolicy, ObjectLockPolicy, CopyPolicy,
                                  Proxy>& other) {
        T* const pointee = other.get();
        const bool ended = release();
        if (ended || pointee != _pointee) {
            _pointee = nullptr;
            static_cast<Owner&>(*this) = pointee;
        }
        static_cast<MethodLock&>(*this) = static_cast<const MethodLockPolicy<T>&>(other);
        static_cast<ObjectLock&>(*this) = static_cast<const ObjectLockPolicy<T>&>(other);
        attach(pointee);
    }

    // Each access checks the pointee, then returns the method-lock policy's proxy; no count
    // changes.
    virtual ProxyType operator*() {
        if (_pointee == nullptr)
            QEL_THROW(CException, "CGeneralPtr::operator*", CMessage("Cannot dereference pointer."),
                      CMessage("Pointee is null."));
        return MethodLock::makeProxy();
    }
    virtual ProxyType operator*() const {
        if (_pointee == nullptr)
            QEL_THROW(CException, "CGeneralPtr::operator*", CMessage("Cannot dereference pointer."),
                      CMessage("Pointee is null."));
        return MethodLock::makeProxy();
    }
    virtual ProxyType operator->() {
        if (_pointee == nullptr)
            QEL_THROW(CException, "CGeneralPtr::operator->",
                      CMessage("Cannot dereference pointer."), CMessage("Pointee is null."));
        return MethodLock::makeProxy();
    }
    virtual ProxyType operator->() const {
        if (_pointee == nullptr)
            QEL_THROW(CException, "CGeneralPtr::operator->",
                      CMessage("Cannot dereference pointer."), CMessage("Pointee is null."));
        return MethodLock::makeProxy();
    }

    T* get() const { return _pointee; }
    bool isValid() const { return _pointee != nullptr; }

    // Comparisons look at the addresses only; an empty pointer orders first.
    bool operator==(const CGeneralPtr& other) const { return _pointee == other._pointee; }
    bool operator!=(const CGeneralPtr& other) const { return !(*this == other); }
    bool operator<(const CGeneralPtr& other) const {
        return reinterpret_cast<uintptr_t>(_pointee) < reinterpret_cast<uintptr_t>(other._pointee);
    }

private:
    void attach(T* pointee) {
        _pointee = pointee;
        if (pointee != nullptr) {
            Owner::increment();
            ObjectLock::lock();
        }
    }

    /// True when this release ended the family. The address stays stored unless the pointee was
    /// deleted.
    bool release() {
        if (_pointee == nullptr)
            return false;
        ObjectLock::unlock();
        if (Owner::decrement() != 0)
            return false;
        Owner::freeCount();
        MethodLock::freeLock();
        if (!Owner::owns())
            return true;
        static_assert(sizeof(T) > 0, "the pointee type must be complete where it is released");
        T* const doomed = _pointee;
        _pointee = nullptr;
        delete doomed;
        return true;
    }

    /// The policies as built from the pointer. Leaves the pointer empty when an allocation fails.
    void _rebuild(T* pointee) {
        _pointee = nullptr;
        static_cast<Owner&>(*this) = pointee;
        try {
            static_cast<MethodLock&>(*this) = pointee;
            static_cast<ObjectLock&>(*this) = pointee;
        } catch (...) {
            Owner::freeCount();
            throw;
        }
    }

    /// Moves the other pointer's reference here without counting (this one must hold none);
    /// the other is left empty.
    void _takeOver(CGeneralPtr& other) noexcept {
        static_cast<Owner&>(*this) = static_cast<const Owner&>(other);
        static_cast<MethodLock&>(*this) = static_cast<const MethodLock&>(other);
        static_cast<ObjectLock&>(*this) = static_cast<const ObjectLock&>(other);
        _pointee = other._pointee;
        other._forget();
    }
    /// The state of an empty pointer, without releasing anything: the reference has moved.
    void _forget() noexcept {
        static_cast<Owner&>(*this) = Owner();
        static_cast<MethodLock&>(*this) = MethodLock();
        static_cast<ObjectLock&>(*this) = ObjectLock();
        _pointee = nullptr;
    }

    T* _pointee = nullptr;
};

} // namespace qel
