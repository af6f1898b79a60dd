// class_a/security/CDomainMembershipsProxy.cpp
#include "class_a/security/CDomainMembershipsProxy.h"

#include "class_a/security/CASecuredObjectImpl.h"

#include <utility>

namespace qel {

// Routes access to the memberships to a source record or, without one, to the handle's own set.
// The source is held by plain pointer, so it must outlive a handle that recomputes on release.
// Copies carry the flag too, and each of them recomputes when it is destroyed.
CDomainMembershipsProxy::CDomainMembershipsProxy(const CDomainMembershipsProxy& other)
    : _source(other._source), _recomputeOnRelease(other._recomputeOnRelease) {}

CDomainMembershipsProxy& CDomainMembershipsProxy::operator=(const CDomainMembershipsProxy& other) {
    CASecuredObjectImpl* source = other._source;
    bool recompute = other._recomputeOnRelease;
    std::swap(_source, source);
    std::swap(_recomputeOnRelease, recompute);
    return *this;
}

CDomainMembershipsProxy::~CDomainMembershipsProxy() {
    if (!_recomputeOnRelease || _source == nullptr)
        return;
    try {
        _source->setRights(_source->computeRights());
    } catch (...) {
        // A destructor cannot pass the failure on; fail closed.
        try {
            // This call may throw as well, and an exception leaving a destructor would end the
            // program.
            _source->clearRights();
        } catch (...) {
        }
    }
}

CDomainMemberships& CDomainMembershipsProxy::memberships() {
    return _source != nullptr ? _source->memberships() : _own;
}

const CDomainMemberships& CDomainMembershipsProxy::memberships() const {
    return _source != nullptr ? _source->memberships() : _own;
}

} // namespace qel
