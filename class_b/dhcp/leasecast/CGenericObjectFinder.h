// class_b/dhcp/leasecast/CGenericObjectFinder.h
#pragma once
#include "class_a/extended/CQuerySpec.h"
#include "class_a/oodb_persistence/CIPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>

namespace qel {

/// Finds one stored object of class T by its object id on a session: the by-OID select runs on
/// the class's default object as B (T itself, or the common base whose select serves T), the
/// object found is read through a persistent pointer without a security strategy, its text
/// form (its replication text, when the class has one) fills the caller's map (without "oid") and
/// its query specification is returned. No such object (or one that is not a T) fails in the
/// pointer with "No such object.". Made on the stack for one lookup, on the session's thread.
template <class T, class B = T>
class CGenericObjectFinder {
public:
    explicit CGenericObjectFinder(qel::CPrstDBSession* session) : _session(session) {}
    virtual ~CGenericObjectFinder() = default;

    qel::CGeneralPtr<qel::CQuerySpec> find(int32_t oid, qel::CStringMap& keys) {
        B* probe =
            dynamic_cast<B*>(_session->abstractFactory()->prototypeObject(T::prstClassName()));
        if (probe == nullptr)
            QEL_THROW(qel::CException, "CGenericObjectFinder::find",
                      qel::CMessage("Unable to find a factory for type '%1'.")
                          << T::prstClassName(),
                      qel::CMessage("No such prototype."));
        T* found = findByOID(*probe, oid);
        // An empty pointer would name no class in its failure.
        if (found == nullptr)
            QEL_THROW(qel::CException, "CGeneralPtr::operator->",
                      qel::CMessage("Cannot dereference persistent object of type '%1'.")
                          << T::prstClassName(),
                      qel::CMessage("No such object."));
        qel::CPrstUserClassPtr<T> pointer(_session, found);
        // A class with a replication text of its own (a user account's carries its stored
        // password form) gives that one.
        std::string text;
        if constexpr (requires(const T& object) { object.replicationString(); })
            text = pointer->replicationString();
        else
            text = pointer->string();
        keys.assign(text);
        keys.erase("oid");
        return pointer->querySpec();
    }

    /// The first object of the by-OID select as a T; the others and a B that is no T are freed.
    static T* findByOID(B& probe, int32_t oid) {
        auto list = probe.selectByOID(oid, qel::kPrstDBMode);
        T* found = nullptr;
        for (auto* object : *list) {
            T* candidate = found == nullptr ? dynamic_cast<T*>(object) : nullptr;
            if (candidate != nullptr)
                found = candidate;
            else
                delete object;
        }
        return found;
    }

private:
    qel::CPrstDBSession* _session;
};

} // namespace qel
