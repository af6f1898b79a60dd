// class_a/ace_ext/CITask.h
#pragma once

namespace qel {

/// What every task offers: start it, stop it, read how its start went, and the two steps its
/// thread runs.
class CITask {
public:
    virtual ~CITask();

    /// Starts the thread; the start status (0: running).
    virtual int run() = 0;
    /// Ends the thread's work and waits for it; the start status.
    virtual int stop() = 0;
    virtual int status() = 0;

protected:
    /// Per-thread set-up, run before the body; a non-zero result of the first thread fails the
    /// start.
    virtual int _init() = 0;
    /// The thread's work after a successful start; its result is the thread's exit value.
    virtual int _body() = 0;
};

} // namespace qel
