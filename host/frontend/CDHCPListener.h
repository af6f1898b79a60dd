// host/frontend/CDHCPListener.h
#pragma once
#include "class_a/standard/CEndpoint.h"
#include "host/CFailurePause.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qel::host {

class CDHCPEngine;

/// One UDP socket of the DHCP front end and the thread that reads it: every datagram goes to
/// the engine, and the engine's answer, when it has one, back to the sender. Reads that keep
/// failing (the kernel short of memory) are retried after pauses (CFailurePause), with one
/// line logged for the run; close() ends a pause.
class CDHCPListener {
public:
    /// The engine is not owned and must outlive the listener's thread.
    explicit CDHCPListener(CDHCPEngine& engine);
    /// Stops the thread and closes the socket.
    ~CDHCPListener();
    CDHCPListener(const CDHCPListener&) = delete;
    CDHCPListener& operator=(const CDHCPListener&) = delete;

    /// Binds the endpoint (port 0 takes a free one) and starts the thread; a socket that
    /// cannot be bound (a port that another socket holds among them) throws "Cannot open the
    /// DHCP listener on %1." with the system's reason.
    void open(const CEndpoint& endpoint);
    void close();
    /// What the listener's thread runs first and last (before its first datagram and after
    /// its last); set before open.
    void setThreadHooks(std::function<void()> started, std::function<void()> ending);
    /// The bound endpoint, with the port actually taken.
    const CEndpoint& endpoint() const { return _endpoint; }

private:
    void _run();
    /// After a failed read: pauses when the failures in a row call for it; false when the
    /// listener is closing.
    bool _pauseAfterFailure(int error);

    CDHCPEngine& _engine;
    CEndpoint _endpoint;
    int _socket = -1;
    std::atomic<bool> _stopping{false};
    std::mutex _pauseLock;
    std::condition_variable _pauseEnd;
    CFailurePause _failures; // the thread's alone
    std::function<void()> _started;
    std::function<void()> _ending;
    std::thread _thread;
};

} // namespace qel::host
