// class_a/prst_generic/CPrstProbe.h
#pragma once
#include "class_a/oodb_persistence/CPrstID.h"
#include "class_a/oodb_persistence/CPrstSimpleID.h"
#include "class_a/oodb_persistence/CPrstUserBase.h"

#include <string>

namespace qel {

/// An object of class T that selects records of its table and loads nothing of its own: made
/// in the persistence context of the object that asks, or in its controller's session when
/// that object has no context (objects made by class prototypes).
template <class T>
struct CPrstProbe {
    static T make(const CPrstUserBase& from, const std::string& table) {
        const CPrstID id(T::prstClassName(), 0, CPrstSimpleID(table, -1));
        return from.context() != nullptr ? T(from.context(), id, true)
                                         : T(from.controller(), id, 0);
    }
    /// A new object of T for the identity, in the same context or session as `from`.
    static T* byIdentity(const CPrstUserBase& from, const CPrstID& id, bool persistent) {
        T* made = from.context() != nullptr ? new T(from.context(), id, persistent)
                                            : new T(from.controller(), id, 0);
        made->setPersistent(persistent);
        made->setInstanceMode(from.instanceMode());
        return made;
    }
    /// The identity of a new record of T in the table.
    static CPrstID fresh(const std::string& table) {
        return CPrstID(T::prstClassName(), 0, CPrstSimpleID(table, -1));
    }
};

} // namespace qel
