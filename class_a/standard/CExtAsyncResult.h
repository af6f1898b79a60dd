// class_a/standard/CExtAsyncResult.h
#pragma once
#include "class_a/standard/CAsyncResult.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CIExceptionFacade.h"
#include "class_a/standard/CMessage.h"

#include <string>
#include <vector>

namespace qel {

class CMasterController;

/// An asynchronous result that also carries whether the command succeeded and, when it failed,
/// the exceptions collected while it ran, so that the failure is thrown again on the sender's
/// thread. Value, event, flag and exceptions are shared by every copy.
///
/// The command runs on the task thread:
///     try { ...; **result = value; result.setSucceeded(true); }
///     catch (qel::CException& e) { result.takeException(e); }
/// and its complete() signals the result. The sender, after wait():
///     result.throwIfFailed(controller->exceptionFacade());
template <class T> class CExtAsyncResult : public CAsyncResult<T> {
public:
    using Exceptions = std::vector<qel::CGeneralPtr<qel::CException>>;

    /// Takes ownership of the value; not succeeded, no exceptions.
    CExtAsyncResult(T* value, CMasterController* controller)
        : CAsyncResult<T>(value), _controller(controller), _exceptions(new Exceptions),
          _succeeded(new bool(false)) {}
    /// Shares everything.
    CExtAsyncResult(const CExtAsyncResult& other)
        : CAsyncResult<T>(other), _controller(other._controller), _exceptions(other._exceptions),
          _succeeded(other._succeeded) {}
    /// The copy that a command keeps. Should it go while the result is still unsignalled, the
    /// command was dropped without being run to its end: the result is then signalled, as a
    /// failure naming the command unless the command had already recorded its outcome, so that
    /// no sender waits for ever.
    CExtAsyncResult(const CExtAsyncResult& other, const std::string& commandName)
        : CExtAsyncResult(other) {
        _completes = true;
        _command = commandName;
    }
    CExtAsyncResult& operator=(const CExtAsyncResult&) = delete;

    ~CExtAsyncResult() override {
        if (_completes)
            signalDropped();
        // The last holder drops what nobody took, without logging it.
        if (_exceptions.unique())
            _exceptions.get()->clear();
    }

    void setSucceeded(bool succeeded) { *_succeeded.get() = succeeded; }
    bool succeeded() const { return *_succeeded.get(); }

    /// Adds a copy of the failure to the collected exceptions and clears the success flag.
    void takeException(const qel::CException& exception) {
        _exceptions.get()->push_back(qel::CGeneralPtr<qel::CException>(exception.clone()));
        setSucceeded(false);
    }
    /// The collected exceptions, innermost first; shared, not copied.
    Exceptions exceptions() const { return *_exceptions.get(); }

    /// For the sender, after its wait: nothing when the command succeeded. Otherwise appends
    /// the collected exceptions to the sender's facade (what it held stays) and throws a copy of
    /// the last one.
    void throwIfFailed(qel::CIExceptionFacade* senderFacade) const {
        if (succeeded())
            return;
        const Exceptions collected = exceptions();
        if (senderFacade != nullptr)
            for (const auto& e : collected)
                senderFacade->push(e);
        if (collected.empty())
            QEL_THROW(qel::CException, "CExtAsyncResult::throwIfFailed",
                      qel::CMessage("Cannot retrieve outer exception."),
                      qel::CMessage("Exception stack is empty."));
        throw qel::CException(*collected.back().get());
    }

    /// The controller the result was made for.
    CMasterController* controller() const { return _controller; }

    /// For the command's copy of a command that will not run: signals the result as a failure
    /// naming the command, unless the command already recorded its outcome or was signalled.
    void signalDropped() {
        if (this->_signalled())
            return;
        try {
            if (!succeeded() && _exceptions.get()->empty()) {
                qel::CException e;
                e.setClassName(qel::typeName<decltype(this)>());
                e.setFile(__FILE__);
                e.setLine(__LINE__);
                e.setMessage(qel::CMessage("Command '%1' was dropped without being executed.")
                             << _command);
                e.setErrorCode(0);
                e.setReason(qel::CMessage("Command not executed."));
                e.setModule(QEL_MODULE);
                e.setMethod("CExtAsyncResult::~CExtAsyncResult");
                e.setSeverity(qel::CException::Error);
                e.setObject(this);
                takeException(e);
            }
        } catch (...) {
            // Out of memory: the sender still wakes, with the flag false.
        }
        this->signal();
    }

private:
    CMasterController* _controller;
    qel::CGeneralPtr<Exceptions> _exceptions;
    qel::CGeneralPtr<bool> _succeeded;
    bool _completes = false;
    std::string _command;
};

} // namespace qel
