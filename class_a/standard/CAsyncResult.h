// class_a/standard/CAsyncResult.h
#pragma once
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CMREvent.h"

#include <cstdint>

namespace qel {

/// The answer slot of a command that another task runs: the value (the pointee) and a
/// completion event, both shared by every copy. The command writes the value and signals; the
/// sender waits on its own copy and then reads it.
template <class T> class CAsyncResult : public qel::CGeneralPtr<T> {
public:
    /// Takes ownership of the value, which it does not initialise, and makes an unset event.
    explicit CAsyncResult(T* value) : qel::CGeneralPtr<T>(value), _event(new qel::CMREvent) {}
    /// Shares the value and the event.
    CAsyncResult(const CAsyncResult& other) = default;
    CAsyncResult& operator=(const CAsyncResult& other) = default;
    ~CAsyncResult() override = default;

    /// Blocks until the result is signalled, without time-out; 0, or -1 when the wait fails.
    /// Nothing resets the event: once signalled every wait returns at once.
    virtual int wait() { return _event.get()->wait(); }
    /// Waits at most the given time, as CMREvent's timed wait: 0 once signalled, -1 when the
    /// time passed first.
    int wait(int32_t seconds, int32_t microseconds) {
        return _event.get()->wait(seconds, microseconds);
    }
    /// Releases every waiter on any copy; 0, or -1 on failure.
    virtual int signal() { return _event.get()->signal(); }

protected:
    bool _signalled() const { return _event.get()->wait(0, 0) == 0; }

private:
    qel::CGeneralPtr<qel::CMREvent> _event;
};

} // namespace qel
