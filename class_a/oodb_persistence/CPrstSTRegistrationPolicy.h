// class_a/oodb_persistence/CPrstSTRegistrationPolicy.h
#pragma once

namespace qel {

/// The bracket around walks of persistent pointers' peer sets. Pointers and their peers belong
/// to one thread, so both ends do nothing; a policy for shared pointers would lock here.
class CPrstSTRegistrationPolicy {
public:
    virtual ~CPrstSTRegistrationPolicy() = default;
    void guard() const {}
    void release() const {}
};

} // namespace qel
