// class_a/oodb_persistence/CPrstUserClassFactory.h
#pragma once
#include "class_a/oodb/CDBBaseException.h"
#include "class_a/oodb_persistence/CIPrstFactory.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstID.h"
#include "class_a/oodb_persistence/CPrstPrototypeMaps.h"
#include "class_a/oodb_persistence/CPrstSessionServices.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace qel {

class CPrstDBSession;
template <class U, class D> class CPrstUserClassPrototype;

/// The factory of class T on one session: finds the prototype registered in the session's
/// registry for a class name and forwards to it. Caches nothing and owns nothing, so it is
/// made on the stack for each use; it must not outlive its session. A database failure that
/// passes is reported once to the calling thread's exception facade and re-raised unchanged.
/// S is the session type; it reaches the registry's prototype maps through
/// abstractFactory()->prototypeMaps() and the exception facade through
/// controller()->masterController()->exceptionFacade().
template <class T, class S = CPrstDBSession> class CPrstUserClassFactory : public CIPrstFactory<T> {
public:
    using Prototype = CIPrstUserClassPrototype<T>;
    using ObjectListPtr = typename Prototype::ObjectListPtr;
    using Session = S;

    explicit CPrstUserClassFactory(S* session = nullptr) : _session(session) {}
    CPrstUserClassFactory(const CPrstUserClassFactory&) = default;
    CPrstUserClassFactory& operator=(const CPrstUserClassFactory&) = default;
    ~CPrstUserClassFactory() override = default;

    S* session() const { return _session; }

    T* create(const std::string& className, const CPrstID& id, T* target) const override {
        return _forward(className, [&](Prototype& p) { return p.create(id, target); });
    }
    T* createFromRecord(const std::string& className, CDBClonePtr record, CDBRecordBatch& levels,
                        T* target) const override {
        return _forward(className,
                        [&](Prototype& p) { return p.createFromRecord(record, levels, target); });
    }
    T* createNew(const std::string& className, const std::string& prototype, uint8_t multiLevel,
                 T* target) const override {
        return _forward(className,
                        [&](Prototype& p) { return p.createNew(prototype, multiLevel, target); });
    }
    T* createBySimpleID(const std::string& className, const CPrstSimpleID& id,
                        T* target) const override {
        return _forward(className, [&](Prototype& p) { return p.createBySimpleID(id, target); });
    }
    uint32_t selectCount(const std::string& className, const CPrstSimpleID& id,
                         const std::string& where, const std::string& constraint, int32_t depth,
                         T* requester, int32_t mode) const override {
        return _forward(className, [&](Prototype& p) {
            return p.selectCount(id, where, constraint, depth, requester, mode);
        });
    }
    ObjectListPtr select(const std::string& className, const CPrstSimpleID& id,
                         const std::string& where, const CPrstSelectArgs& args, int32_t depth,
                         T* requester, int32_t mode, int32_t pageSize) const override {
        return _forward(className, [&](Prototype& p) {
            return p.select(id, where, args, depth, requester, mode, pageSize);
        });
    }
    ObjectListPtr selectNext(const std::string& className, T* requester,
                             int32_t count) const override {
        return _forward(className, [&](Prototype& p) { return p.selectNext(requester, count); });
    }
    ObjectListPtr fastSelect(const std::string& className, const std::string& tag,
                             const std::string& prototype, const CPrstSimpleID& id,
                             const CStringMap& arguments, T* requester, int32_t count,
                             int32_t mode, int32_t further) const override {
        return _forward(className, [&](Prototype& p) {
            return p.fastSelect(tag, prototype, id, arguments, requester, count, mode, further);
        });
    }
    /// The records the same statement would make objects of, in their order.
    void fastSelectRecords(const std::string& className, const std::string& tag,
                           const std::string& prototype, const CStringMap& arguments, int32_t count,
                           int32_t mode, int32_t further, CDBRecordBatch& records) const {
        _forward(className, [&](Prototype& p) {
            p.fastSelectRecords(tag, prototype, arguments, count, mode, further, records);
        });
    }
    void fastSelectNextRecords(const std::string& className, int32_t count,
                               CDBRecordBatch& records) const {
        _forward(className, [&](Prototype& p) { p.fastSelectNextRecords(count, records); });
    }
    ObjectListPtr fastSelectNext(const std::string& className, const CPrstSimpleID& id,
                                 T* requester, int32_t count) const override {
        return _forward(className,
                        [&](Prototype& p) { return p.fastSelectNext(id, requester, count); });
    }
    ObjectListPtr selectTraverse(const CPrstID& id, const std::string& where,
                                 const CPrstSelectArgs& args, int32_t depth, T* requester,
                                 int32_t mode) const override {
        return _forward(id.name(), [&](Prototype& p) {
            return p.selectTraverse(id, where, args, depth, requester, mode);
        });
    }

    /// The prototype registered for the class name; throws when there is none (no entry, or
    /// an empty one).
    Prototype& _prototype(const std::string& className) const {
        Prototype* found = CPrstPrototypeMaps::prototype<T>(_maps(), className);
        if (found == nullptr)
            QEL_THROW(CPrstException<14>, "CPrstUserClassFactory<USER_CLASS>::_prototype",
                      CMessage("Unable to find a factory for type '%1'.") << className,
                      CMessage("No such factory."));
        return *found;
    }

    /// Registers the concrete class D of T under the name; the first registration of a name
    /// stays and a repeated one makes nothing.
    template <class D, template <class, class> class P = CPrstUserClassPrototype>
    void registerPrototype(const std::string& className) const {
        auto& map = CPrstPrototypeMaps::prototypeMap<T>(_maps());
        if (map.prototype(className) != nullptr)
            return;
        map.insert(className, std::make_unique<P<T, D>>(_session, className));
    }

private:
    // The framework's own session goes through out-of-line calls: a factory's virtual members
    // are instantiated wherever its class is, also where the registry and controller are only
    // declared.
    CPrstPrototypeMaps::Maps& _maps() const {
        if constexpr (std::is_same_v<S, CPrstDBSession>)
            return CPrstSessionServices::prototypeMaps(*_session);
        else
            return _session->abstractFactory()->prototypeMaps();
    }

    template <class F> auto _forward(const std::string& className, F&& call) const {
        try {
            return call(_prototype(className));
        } catch (CDBBaseException& e) {
            if constexpr (std::is_same_v<S, CPrstDBSession>)
                CPrstSessionServices::report(*_session, e);
            else
                e.report(_session->controller()->masterController()->exceptionFacade());
            throw;
        }
    }

    S* _session;
};

} // namespace qel
