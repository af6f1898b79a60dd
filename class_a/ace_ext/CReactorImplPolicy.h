// class_a/ace_ext/CReactorImplPolicy.h
#pragma once
#include "class_a/ace_ext/CReactorHandleSet.h"

#include <memory>

namespace qel {

/// The bundle of a reactor's policies: wait W, registration R and dispatch D, all owned. The
/// wait and dispatch policies work on the registration they were built over.
template <class W, class R, class D>
class CReactorImplPolicy {
public:
    using WaitPolicy = W;
    using RegistrationPolicy = R;
    using DispatchPolicy = D;

    /// Takes ownership of the three.
    CReactorImplPolicy(W* wait, R* registration, D* dispatch)
        : _wait(wait), _registration(registration), _dispatch(dispatch) {}
    /// Deletes the registration, then the wait and the dispatch policy.
    virtual ~CReactorImplPolicy() {
        _registration.reset();
        _wait.reset();
        _dispatch.reset();
    }
    CReactorImplPolicy(const CReactorImplPolicy&) = delete;
    CReactorImplPolicy& operator=(const CReactorImplPolicy&) = delete;

    /// The default set: a registration without an initial timer queue and the two policies
    /// over it.
    static CReactorImplPolicy* createDefault() {
        auto registration = std::make_unique<R>(nullptr);
        auto dispatch = std::make_unique<D>(registration.get());
        auto wait = std::make_unique<W>(registration.get());
        auto* policy = new CReactorImplPolicy(wait.get(), registration.get(), dispatch.get());
        wait.release();
        registration.release();
        dispatch.release();
        return policy;
    }

    /// Copies the registration's ready set into `set`; the number of handles in it.
    virtual int anyReady(CReactorHandleSet& set) { return _registration->anyReady(set); }

    /// Closes dispatch, wait and registration in that order; -1 as soon as one fails.
    int close() {
        if (_dispatch->close() == -1 || _wait->close() == -1 || _registration->close() == -1)
            return -1;
        return 0;
    }

    W* waitPolicy() const { return _wait.get(); }
    R* registration() const { return _registration.get(); }
    D* dispatchPolicy() const { return _dispatch.get(); }

private:
    std::unique_ptr<W> _wait;
    std::unique_ptr<R> _registration;
    std::unique_ptr<D> _dispatch;
};

} // namespace qel
