// class_a/security/CDomainMembershipsProxy.h
#pragma once
#include "class_a/security/CDomainMemberships.h"

namespace qel {

class CASecuredObjectImpl;

/// The handle through which a secured object hands out its memberships: those of its source
/// record when it has one, else its own. A handle given out for changes makes the source
/// recompute its rights when it is released.
class CDomainMembershipsProxy {
public:
    /// No source; its own memberships hold Administrators.
    CDomainMembershipsProxy() = default;
    /// The source is not owned; no recomputation on release.
    explicit CDomainMembershipsProxy(CASecuredObjectImpl* source) : _source(source) {}
    /// Source and flag; the own memberships are fresh ones.
    CDomainMembershipsProxy(const CDomainMembershipsProxy& other);
    /// Source and flag; the own memberships stay.
    CDomainMembershipsProxy& operator=(const CDomainMembershipsProxy& other);
    /// With the flag set, stores the source's computed rights as its rights; when they cannot
    /// be computed the source is left with no rights rather than stale ones.
    virtual ~CDomainMembershipsProxy();

    void setSource(CASecuredObjectImpl* source) { _source = source; }
    CASecuredObjectImpl* source() const { return _source; }
    void setRecomputeOnRelease(bool recompute) { _recomputeOnRelease = recompute; }
    bool recomputeOnRelease() const { return _recomputeOnRelease; }

    CDomainMemberships& memberships();
    const CDomainMemberships& memberships() const;

private:
    CASecuredObjectImpl* _source = nullptr;
    bool _recomputeOnRelease = false;
    CDomainMemberships _own;
};

} // namespace qel
