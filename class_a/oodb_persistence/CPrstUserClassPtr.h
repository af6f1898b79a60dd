// class_a/oodb_persistence/CPrstUserClassPtr.h
#pragma once
#include "class_a/oodb_persistence/CIPrstUserClassPeersPtr.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstID.h"
#include "class_a/oodb_persistence/CPrstSTRegistrationPolicy.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CSecurityStrategy.h"
#include "class_a/security/CAccessRights.h"
#include "class_a/security/CSecuredLockProxy.h"
#include "class_a/security/CSecuredNoMethodLockPolicy.h"
#include "class_a/standard/CConstructorDeepCopyPolicy.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CNoObjectLockPolicy.h"
#include "class_a/standard/CSTInvasiveOwnerPolicy.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace qel {

class CPrstDBSession;

/// The reference to one persistent object of REF_CLASS by identity. The object is loaded on the
/// first access (through the session's object prototypes, else the class's factory) and kept;
/// copies that name the same stored record are peers and share the one object, also when they
/// were made before the load. The security strategy, when there is one, belongs to the
/// secured method-lock policy (copies share it, the last release of the object deletes it) and
/// is always read from there. A pointer that does not own its object (OWNP never deletes)
/// never loads or creates one, because nothing would delete it.
///
/// Peers know each other by address: a pointer is never moved in place; a "move" is the copy
/// constructor followed by the source's destruction, which leaves the group cleanly.
template <class REF_CLASS, template <class> class OWNP = CSTInvasiveOwnerPolicy,
          template <class> class MLP = CSecuredNoMethodLockPolicy,
          template <class> class OLP = CNoObjectLockPolicy,
          template <class> class DLP = CConstructorDeepCopyPolicy,
          template <class, class> class LOCK_PROXY = CSecuredLockProxy,
          class RGP = CPrstSTRegistrationPolicy, class S = CPrstDBSession>
class CPrstUserClassPtr : public CIPrstUserClassPeersPtr<REF_CLASS>,
                          public CGeneralPtr<REF_CLASS, OWNP, MLP, OLP, DLP, LOCK_PROXY>,
                          public RGP {
    using Peers = CIPrstUserClassPeersPtr<REF_CLASS>;
    using Base = CGeneralPtr<REF_CLASS, OWNP, MLP, OLP, DLP, LOCK_PROXY>;
    template <class, template <class> class, template <class> class, template <class> class,
              template <class> class, template <class, class> class, class, class>
    friend class CPrstUserClassPtr;

public:
    using PeerSet = typename Peers::PeerSet;
    using Strategy = typename MLP<REF_CLASS>::Strategy;
    using ProxyType = typename Base::ProxyType;
    using Factory = CPrstUserClassFactory<REF_CLASS, S>;

    /// An empty pointer: default id (key -1), no object.
    explicit CPrstUserClassPtr(S* session = nullptr, Strategy* strategy = nullptr)
        : _factory(session), _abstractFactory(_registryOf(session)) {
        _setStrategy(strategy);
    }
    /// The object in hand (null: empty); a transient object is never loaded again.
    CPrstUserClassPtr(S* session, REF_CLASS* object, Strategy* strategy = nullptr)
        : Base(object), _factory(session), _abstractFactory(_registryOf(session)) {
        if (object != nullptr) {
            _id = object->id();
            _persistent = object->isPersistent();
        }
        _setStrategy(strategy);
    }
    /// By identity; with load set the object is made at once (key -1: a new one), built into
    /// the target when one is given.
    CPrstUserClassPtr(S* session, const CPrstID& id, bool load, REF_CLASS* target = nullptr,
                      Strategy* strategy = nullptr)
        : _id(id), _factory(session), _abstractFactory(_registryOf(session)) {
        if (load) {
            _refuseUnowned();
            REF_CLASS* object = _id.simpleID().pk() == -1 ? _createObject(_id, target)
                                                         : _loadObject(_id, target);
            _take(object);
            if (object != nullptr)
                _id = object->id();
        }
        _setStrategy(strategy);
    }
    /// Shares the source's object and strategy; joins its peer group when it has a record.
    CPrstUserClassPtr(const CPrstUserClassPtr& other)
        : Peers(), Base(other), RGP(other), _id(other._id), _factory(other._factory),
          _abstractFactory(other._abstractFactory), _persistent(other._persistent) {
        if (other._hasRecord())
            _joinGroup(other);
    }
    /// From a pointer of another owner policy; the strategy is applied to the object again.
    template <template <class> class OTHER>
    CPrstUserClassPtr(const CPrstUserClassPtr<REF_CLASS, OTHER, MLP, OLP, DLP, LOCK_PROXY, RGP, S>& other)
        : _id(other._id), _factory(other._factory), _abstractFactory(other._abstractFactory),
          _persistent(other._persistent) {
        Base::assign(other);
        if (other._hasRecord())
            _joinGroup(other);
        _setStrategy(other.strategy());
    }
    ~CPrstUserClassPtr() override { _deRegisterPeers(); }

    CPrstUserClassPtr& operator=(const CPrstUserClassPtr& other) {
        if (&other == this)
            return *this;
        _dropPeersIfChanged(other.get());
        Base::operator=(other);
        if (other._hasRecord())
            _joinGroup(other);
        if (other._factory.session() != nullptr) {
            _factory = other._factory;
            _abstractFactory = other._abstractFactory;
        }
        _id = other._id;
        _persistent = other._persistent;
        return *this;
    }
    template <template <class> class OTHER>
    CPrstUserClassPtr&
    assign(const CPrstUserClassPtr<REF_CLASS, OTHER, MLP, OLP, DLP, LOCK_PROXY, RGP, S>& other) {
        _dropPeersIfChanged(other.get());
        Base::assign(other);
        if (other._hasRecord())
            _joinGroup(other);
        if (other._factory.session() != nullptr) {
            _factory = other._factory;
            _abstractFactory = other._abstractFactory;
        }
        _id = other._id;
        _persistent = other._persistent;
        return *this;
    }
    /// Holds the given object (or none); the id follows the object (reset for none).
    CPrstUserClassPtr& operator=(REF_CLASS* object) {
        if (object == get())
            return *this;
        _dropPeersIfChanged(object);
        _take(object);
        if (object != nullptr)
            _id = object->id();
        else
            _id.reset();
        return *this;
    }

    // Access loads the object first, then hands out the secured proxy: checked against the
    // strategy when there is one.
    ProxyType operator*() override { return _access("CGeneralPtr::operator*"); }
    ProxyType operator*() const override { return _access("CGeneralPtr::operator*"); }
    ProxyType operator->() override { return _access("CGeneralPtr::operator->"); }
    ProxyType operator->() const override { return _access("CGeneralPtr::operator->"); }

    REF_CLASS* get() const override { return Base::get(); }
    PeerSet& peers() override { return _peers; }
    const PeerSet& peers() const { return _peers; }

    void registerPeer(Peers* peer) override {
        if (peer == nullptr)
            QEL_THROW(CPrstException<15>, "CPrstLink2ManyAttr::registerPeer",
                      CMessage("Cannot register peer object."), CMessage("Invalid value."));
        _peers.insert(peer);
    }
    void deRegisterPeer(Peers* peer) override {
        if (peer == nullptr)
            QEL_THROW(CPrstException<15>, "CPrstLink2ManyAttr::deRegisterPeer",
                      CMessage("Cannot deregister peer object."), CMessage("Invalid value."));
        _peers.erase(peer);
    }
    void updateFromPeer(Peers* peer) override { _take(peer->get()); }

    /// Loads the object when it is needed and can be loaded; throws for a persistent pointer
    /// without a record.
    void _createIf() const {
        auto* self = const_cast<CPrstUserClassPtr*>(this);
        if (get() != nullptr || !_persistent)
            return;
        if (!_hasRecord() || !_owns())
            QEL_THROW(CPrstException<15>,
                      "CPrstUserClassPtr<REF_CLASS,OWNP,MLP,OLP,DLP,LOCK_PROXY,RGP>::_createIf",
                      CMessage("Cannot dereference persistent object of type '%1'.")
                          << _id.simpleID().prototype(),
                      CMessage("No such object."));
        REF_CLASS* object = self->_loadObject(_id, nullptr);
        self->_take(object);
        self->_updatePeers();
        if (object != nullptr)
            self->_id = object->id();
    }
    /// Loads without throwing for a missing record; true when an object is held (or the
    /// pointer never loads). The peers are not told.
    bool _tryLoad() {
        if (get() != nullptr || !_persistent)
            return true;
        if (!_hasRecord() || !_owns())
            return false;
        REF_CLASS* object = _loadObject(_id, nullptr);
        _take(object);
        if (object != nullptr)
            _id = object->id();
        return get() != nullptr;
    }

    /// Lets go of the object and of the peers and names the identity unloaded, as a pointer
    /// made by identity without loading does; the id's storage is kept.
    void _unload(const CPrstID& id) {
        _deRegisterPeers();
        _take(nullptr);
        _id = id;
    }
    /// Loads the object of the identity into the given one, as an access loads a new one.
    void _loadInto(REF_CLASS* target) {
        _refuseUnowned();
        REF_CLASS* object = _loadObject(_id, target);
        _take(object);
        _updatePeers();
        if (object != nullptr)
            _id = object->id();
    }
    bool isLoaded() const { return get() != nullptr; }
    bool _hasRecord() const { return _id.simpleID().pk() != -1; }
    CPrstID& id() { return _id; }
    const CPrstID& id() const { return _id; }
    void setIdName(const std::string& name) { _id.setName(name); }
    /// Rebuilds the id with the flag, keeping its name, top level and further levels.
    void setMultiLevel(bool multiLevel) {
        CPrstID id(_id.name(), multiLevel ? 1 : 0, _id.simpleID());
        for (const auto& [prototype, level] : _id.levels())
            id.addLevel(prototype, level);
        _id = id;
    }
    void setKey(int32_t key) { _id.simpleID().setPK(key); }
    bool loadFlag() const { return _persistent; }
    void setPersistent(bool persistent) { _persistent = persistent; }
    Factory factory() const { return _factory; }
    /// The strategy the policy holds for the object; none once the object's last release
    /// deleted it.
    Strategy* strategy() const { return MLP<REF_CLASS>::strategy(); }

private:
    template <class SS>
    static auto _registryOf(SS* session) -> decltype(session->abstractFactory()) {
        return session == nullptr ? nullptr : session->abstractFactory();
    }

    bool _owns() const { return OWNP<REF_CLASS>::owns(); }
    void _refuseUnowned() const {
        if (!_owns())
            QEL_THROW(CPrstException<15>,
                      "CPrstUserClassPtr<REF_CLASS,OWNP,MLP,OLP,DLP,LOCK_PROXY,RGP>::_createIf",
                      CMessage("Cannot dereference persistent object of type '%1'.")
                          << _id.simpleID().prototype(),
                      CMessage("No such object."));
    }

    ProxyType _access(const char* method) const {
        _createIf();
        if (get() == nullptr)
            QEL_THROW(CException, method, CMessage("Cannot dereference pointer."),
                      CMessage("Pointee is null."));
        return MLP<REF_CLASS>::makeProxy(strategy());
    }

    /// The base releases its object and holds the new one, which the policy stamps.
    void _take(REF_CLASS* object) { Base::operator=(object); }
    void _setStrategy(Strategy* strategy) {
        if (strategy != nullptr)
            MLP<REF_CLASS>::_setStrategy(strategy);
    }

    // The registry's object prototypes load by object id, not by identity, so the class's
    // factory, which finds the concrete class's prototype by the id's class name, makes both.
    REF_CLASS* _loadObject(const CPrstID& id, REF_CLASS* target) {
        return _factory.create(id.name(), id, target);
    }
    REF_CLASS* _createObject(const CPrstID& id, REF_CLASS* target) {
        return _factory.createNew(id.name(), id.simpleID().prototype(),
                                  id.isMultiLevel() ? 1 : 0, target);
    }

    void _updatePeers() {
        RGP::guard();
        // A peer that takes the object may not change this set, but copy it all the same.
        const PeerSet peers = _peers;
        for (Peers* peer : peers)
            peer->updateFromPeer(this);
        RGP::unguard();
    }
    void _deRegisterPeers() {
        RGP::guard();
        for (Peers* peer : _peers)
            peer->deRegisterPeer(this);
        _peers.clear();
        RGP::unguard();
    }
    void _dropPeersIfChanged(REF_CLASS* object) {
        if (object != get())
            _deRegisterPeers();
    }
    template <class P> void _joinGroup(const P& source) {
        RGP::guard();
        _copyPeers(const_cast<P&>(source));
        RGP::unguard();
    }
    /// Makes this pointer a peer of the source and of each of its peers, and them of it. The
    /// source may be a pointer of another owner policy.
    template <class P> void _copyPeers(P& source) {
        Peers* const self = this;
        Peers* const other = &source;
        PeerSet common;
        std::set_intersection(_peers.begin(), _peers.end(), source._peers.begin(),
                              source._peers.end(), std::inserter(common, common.end()));
        PeerSet added = common;
        const PeerSet sourcePeers = source._peers;
        for (Peers* x : sourcePeers) {
            if (common.count(x) != 0 || x == self)
                continue;
            registerPeer(x);
            x->registerPeer(self);
            added.insert(x);
        }
        const PeerSet ownPeers = _peers;
        for (Peers* y : ownPeers) {
            if (added.count(y) != 0 || y == other)
                continue;
            source.registerPeer(y);
            y->registerPeer(other);
        }
        registerPeer(other);
        source.registerPeer(self);
    }

    CPrstID _id;
    Factory _factory;
    decltype(_registryOf(static_cast<S*>(nullptr))) _abstractFactory;
    bool _persistent = true;
    PeerSet _peers;
};

} // namespace qel
