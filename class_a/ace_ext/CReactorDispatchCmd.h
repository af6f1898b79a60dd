// class_a/ace_ext/CReactorDispatchCmd.h
#pragma once

namespace qel {

/// One step of a dispatch policy's chain: a member operation of the policy taking the dispatch
/// set, the active count and the dispatched total; -1 from it ends the chain.
template <class D>
class CReactorDispatchCmd {
public:
    using DispatchSet = typename D::DispatchSetType;
    using Operation = int (D::*)(DispatchSet& dispatchSet, int* active, int* dispatched);

    CReactorDispatchCmd(D* policy, Operation operation) : _policy(policy), _operation(operation) {}
    virtual ~CReactorDispatchCmd() = default;

    int operator()(DispatchSet& dispatchSet, int* active, int* dispatched) const {
        return (_policy->*_operation)(dispatchSet, active, dispatched);
    }

private:
    D* _policy;
    Operation _operation;
};

} // namespace qel
