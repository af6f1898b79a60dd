// class_a/oodb_persistence/CPrstObjectPrototype.h
#pragma once
#include "class_a/oodb_persistence/CIPrstObjectPrototype.h"
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstID.h"
#include "class_a/oodb_persistence/CPrstSimpleID.h"
#include "class_a/oodb_persistence/CPrstUserBase.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"

#include <memory>
#include <string>

namespace qel {

/// The object prototype of class T: holds the default object of the class (shared with the
/// other holders of its persistent pointer) and makes or loads objects of the class through
/// the class's factory on the default object's session, by the default object's identity.
/// Registered in a session's object registry under each name that stands for the class.
template <class T> class CPrstObjectPrototype : public CIPrstObjectPrototype {
public:
    using Pointer = CPrstUserClassPtr<T>;

    CPrstObjectPrototype(const Pointer& defaultObject, CIPrstObjectAbstractFactory* owner)
        : CIPrstObjectPrototype(owner), _default(defaultObject) {}
    ~CPrstObjectPrototype() override = default;

    /// A new object of the class with new records; a given context is set on the default
    /// object first.
    std::unique_ptr<CPrstUserBase> create(CPrstContext* context) override {
        T& object = _object(context);
        const CPrstID& id = object.id();
        return std::unique_ptr<CPrstUserBase>(_factory(object).createNew(
            id.name(), id.simpleID().prototype(), id.isMultiLevel() ? 1 : 0, nullptr));
    }
    /// The object whose main record has the key (-1: a new one).
    std::unique_ptr<CPrstUserBase> load(int64_t objectId, CPrstContext* context) override {
        T& object = _object(context);
        const CPrstID& id = object.id();
        const CPrstID wanted(id.name(), id.isMultiLevel() ? 1 : 0,
                             CPrstSimpleID(id.simpleID().prototype(), static_cast<int32_t>(objectId)));
        return std::unique_ptr<CPrstUserBase>(_factory(object).create(id.name(), wanted, nullptr));
    }
    /// The default object (loaded on first use).
    CPrstUserBase* object() override { return _default.get() == nullptr ? nullptr : &*(*_default); }
    const CPrstUserBase* object() const override {
        return _default.get() == nullptr ? nullptr : &*(*_default);
    }
    /// Nothing to do here; the default object goes with the last holder of its pointer.
    void release() override {}
    /// Does nothing.
    void hook() {}

    const Pointer& defaultObject() const { return _default; }

private:
    T& _object(CPrstContext* context) {
        T& object = *(*_default);
        if (context != nullptr)
            object.setContext(context);
        return object;
    }
    static CPrstUserClassFactory<T> _factory(const T& object) {
        CPrstDBSession* session =
            object.parentSession() != nullptr ? object.parentSession() : object.dbSession();
        return CPrstUserClassFactory<T>(session);
    }

    Pointer _default;
};

} // namespace qel
