// class_a/oodb_persistence/CPrstUserClassPtrList.h
#pragma once
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/oodb_persistence/CSecurityStrategy.h"
#include "class_a/security/CAccessRights.h"
#include "class_a/standard/CConstructorDeepCopyPolicy.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CLockProxy.h"
#include "class_a/standard/CNoMethodLockPolicy.h"
#include "class_a/standard/CNoObjectLockPolicy.h"
#include "class_a/standard/CSTOwnerPolicy.h"

#include <deque>
#include <memory>

namespace qel {

/// The objects of a selection as persistent pointers, in the order the selection returned
/// them. The list takes the selection's objects; with a read strategy it keeps only those the
/// strategy lets the caller read (each kept pointer with its own copy of the strategy) and
/// deletes the rest. Elements never move once added (a deque grows at its ends), and copying a
/// list makes each element a peer of its source element. T only tells list types apart.
template <class T, class U, class PTR = CPrstUserClassPtr<U>>
class CPrstUserClassPtrList : public std::deque<PTR> {
public:
    /// An owning, counted, unlocked pointer to the list's strategy.
    template <class V>
    class CSecurityStrategyPtr
        : public CGeneralPtr<CSecurityStrategy<V>, CSTOwnerPolicy, CNoMethodLockPolicy,
                             CNoObjectLockPolicy, CConstructorDeepCopyPolicy, CLockProxy> {
        using Base = CGeneralPtr<CSecurityStrategy<V>, CSTOwnerPolicy, CNoMethodLockPolicy,
                                 CNoObjectLockPolicy, CConstructorDeepCopyPolicy, CLockProxy>;

    public:
        CSecurityStrategyPtr() = default;
        explicit CSecurityStrategyPtr(CSecurityStrategy<V>* strategy) : Base(strategy) {}
    };
    using Objects = std::deque<U*>;
    using Session = typename PTR::Factory::Session;

    /// Takes the objects and the queue (none: an empty list); keeps every object.
    CPrstUserClassPtrList(Session* session, std::unique_ptr<Objects> objects)
        : _session(session) {
        _copyFrom(std::move(objects));
    }
    /// Keeps only the objects that a copy of the strategy lets the caller read; the list owns
    /// the strategy (none: keeps every object).
    CPrstUserClassPtrList(Session* session, std::unique_ptr<Objects> objects,
                          CSecurityStrategy<U>* strategy)
        : _session(session), _strategy(strategy) {
        _copyFrom(std::move(objects));
    }
    CPrstUserClassPtrList(const CPrstUserClassPtrList& other) = default;
    CPrstUserClassPtrList& operator=(const CPrstUserClassPtrList& other) = default;
    /// The strategy first, then the elements from the back to the front.
    virtual ~CPrstUserClassPtrList() {
        _strategy = CSecurityStrategyPtr<U>();
        while (!this->empty())
            this->pop_back();
    }

    Session* session() const { return _session; }
    const CSecurityStrategyPtr<U>& strategyPtr() const { return _strategy; }

private:
    void _copyFrom(std::unique_ptr<Objects> objects) {
        if (objects == nullptr)
            return;
        // Objects not yet wrapped still belong to the list: a failure deletes them too.
        size_t next = 0;
        try {
            for (; next < objects->size(); ++next) {
                U* object = (*objects)[next];
                if (_strategy.isValid()) {
                    const PTR wrapped(_session, object,
                                      new CSecurityStrategy<U>(*_strategy.get()));
                    if (object->rights().allows(CAccessRights::Read))
                        this->push_back(wrapped);
                } else {
                    const PTR wrapped(_session, object);
                    this->push_back(wrapped);
                }
            }
        } catch (...) {
            for (++next; next < objects->size(); ++next)
                delete (*objects)[next];
            while (!this->empty())
                this->pop_back();
            throw;
        }
    }

    Session* _session;
    CSecurityStrategyPtr<U> _strategy;
};

} // namespace qel
