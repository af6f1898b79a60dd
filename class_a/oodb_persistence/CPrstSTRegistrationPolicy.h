// class_a/oodb_persistence/CPrstSTRegistrationPolicy.h
#pragma once

namespace qel {

/// The single-threaded registration policy of the persistent pointers: a pointer guards its
/// set of peers with it, and on one thread there is nothing to guard.
class CPrstSTRegistrationPolicy {
public:
    CPrstSTRegistrationPolicy() = default;
    CPrstSTRegistrationPolicy(const CPrstSTRegistrationPolicy&) = default;
    CPrstSTRegistrationPolicy& operator=(const CPrstSTRegistrationPolicy&) = default;
    virtual ~CPrstSTRegistrationPolicy();

    void guard() {}
    void unguard() {}
};

} // namespace qel
