// class_a/oodb_persistence/CIPrstUserClassPeersPtr.h
#pragma once
#include <set>

namespace qel {

/// What persistent pointers to one stored object of class T know of each other: copies of a
/// pointer are peers, and the one that loads the object hands it to all the others. Peers are
/// kept by address, so a pointer that moves leaves its group and joins it again (a move is a
/// copy followed by the destruction of the source).
template <class T> class CIPrstUserClassPeersPtr {
public:
    using PeerSet = std::set<CIPrstUserClassPeersPtr*>;

    virtual ~CIPrstUserClassPeersPtr() = default;
    virtual void registerPeer(CIPrstUserClassPeersPtr* peer) = 0;
    /// Takes over the object the peer holds.
    virtual void updateFromPeer(CIPrstUserClassPeersPtr* peer) = 0;
    virtual void deRegisterPeer(CIPrstUserClassPeersPtr* peer) = 0;
    /// The held object or null; never loads.
    virtual T* get() const = 0;
    virtual PeerSet& peers() = 0;
};

} // namespace qel
