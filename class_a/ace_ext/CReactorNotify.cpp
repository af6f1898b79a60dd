// class_a/ace_ext/CReactorNotify.cpp
#include "class_a/ace_ext/CReactorNotify.h"

#include "class_a/ace_ext/CExNotifyFull.h"
#include "class_a/standard/CException.h"

#include <ace/Reactor_Impl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace qel {

namespace {

// One step of a wait that spins: tells the processor so, where it can be told.
inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

CReactorNotify::CReactorNotify(size_t capacity) : _capacity(capacity) {}

CReactorNotify::~CReactorNotify() {
    try {
        close();
    } catch (...) {
        // A destructor has nobody to report to.
    }
}

void CReactorNotify::_createWakeup() {
    const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0)
        QEL_THROW_SYSTEM(CException, "CReactorNotify::_createWakeup",
                         CMessage("Failed to create a reader notification socket."), errno);
    std::lock_guard<std::mutex> guard(_mutex);
    _wakeup = fd;
    _armed = false;
}

void CReactorNotify::_closeWakeup() {
    int fd;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _queue.clear();
        _head = 0;
        _queuedNow.store(0, std::memory_order_relaxed);
        fd = _wakeup;
        _wakeup = -1;
        _armed = false;
    }
    // A sender may still be writing to the descriptor: it is not closed (and its number not
    // reused) under that write.
    while (_signalling.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
    if (fd >= 0)
        ::close(fd);
}

void CReactorNotify::open(ACE_Reactor_Impl* reactor) {
    if (_wakeup < 0)
        _createWakeup();
    if (reactor == nullptr ||
        reactor->register_handler(_wakeup, this, ACE_Event_Handler::READ_MASK) < 0) {
        const int code = reactor == nullptr ? EINVAL : errno;
        _closeWakeup();
        QEL_THROW_SYSTEM(CException, "CReactorNotify::open",
                         CMessage("Failed to register a notification pipe."), code);
    }
    std::lock_guard<std::mutex> guard(_mutex);
    _reactor = reactor;
    _closed = false;
}

int CReactorNotify::notify(Item item) {
    // Refusals are decided under the lock and thrown after it, so that building an exception
    // never holds up the reactor thread or other senders.
    enum class Refusal { None, NoReactor, Full, WriteFailed } refusal = Refusal::None;
    int code = 0;
    int signal = -1;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        if (_reactor == nullptr || _closed) {
            refusal = Refusal::NoReactor;
        } else if (_queuedLocked() + _takenBound >= _capacity &&
                   _queuedLocked() + _taken.load(std::memory_order_relaxed) >= _capacity) {
            refusal = Refusal::Full;
        } else {
            _queue.push_back(item);
            _queuedNow.store(_queuedLocked(), std::memory_order_relaxed);
            // The first item after the reactor thread took the readiness back writes the
            // descriptor; it stays readable until that thread takes it back again. It is
            // written after the lock, so that the reactor thread it wakes does not wait for
            // the lock at once.
            if (!_armed) {
                _armed = true;
                signal = _wakeup;
                _signalling.fetch_add(1, std::memory_order_relaxed);
            }
        }
    }
    if (signal >= 0) {
        code = _signal(signal);
        _signalling.fetch_sub(1, std::memory_order_release);
        // Withdrawn unless the reactor has already taken it.
        if (code != 0 && _withdraw(item))
            refusal = code == EAGAIN ? Refusal::Full : Refusal::WriteFailed;
    }
    switch (refusal) {
    case Refusal::None:
        return static_cast<int>(sizeof(Item));
    case Refusal::NoReactor:
        QEL_THROW(CExNotifyFull, "CReactorNotify::notify",
                  CMessage("Failed to accept reactor notification."),
                  CMessage("The reactor does not exist."));
    case Refusal::Full:
        QEL_THROW(CExNotifyFull, "CReactorNotify::notify",
                  CMessage("Failed to accept reactor notification."),
                  CMessage("Notification pipe overflow."));
    case Refusal::WriteFailed:
        break;
    }
    QEL_THROW_SYSTEM(CException, "CReactorNotify::notify",
                     CMessage("Cannot write to a reactor notification pipe."), code);
}

CReactorNotify::Item CReactorNotify::_readData() {
    bool empty = false;
    int code = 0;
    Item item = 0;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        if (_queuedLocked() == 0) {
            empty = true;
        } else if (_queuedLocked() > 1 || (code = _disarmLocked()) == 0) {
            item = _queue[_head++];
            if (_head == _queue.size()) {
                _queue.clear();
                _head = 0;
            } else if (_head >= kCompactAfter && _head * 2 >= _queue.size()) {
                // A queue that never empties drops its consumed front now and then.
                _queue.erase(_queue.begin(), _queue.begin() + static_cast<std::ptrdiff_t>(_head));
                _head = 0;
            }
            _queuedNow.store(_queuedLocked(), std::memory_order_relaxed);
        }
    }
    if (empty)
        QEL_THROW(CException, "CReactorNotify::_readData",
                  CMessage("Failed to receive reactor notification."),
                  CMessage("No data available."));
    if (code != 0)
        QEL_THROW_SYSTEM(CException, "CReactorNotify::_readData",
                         CMessage("Failed to receive reactor notification."), code);
    return item;
}

bool CReactorNotify::_peek(Item& item) {
    std::lock_guard<std::mutex> guard(_mutex);
    if (_queuedLocked() == 0) {
        // A sender's late write can leave the descriptor readable after its item was taken.
        _disarmLocked();
        return false;
    }
    item = _queue[_head];
    return true;
}

bool CReactorNotify::_withdraw(Item item) {
    std::lock_guard<std::mutex> guard(_mutex);
    // The descriptor did not turn readable: the next item writes it again.
    _armed = false;
    const auto begin = _queue.begin() + static_cast<std::ptrdiff_t>(_head);
    const auto found = std::find(begin, _queue.end(), item);
    if (found == _queue.end())
        return false;
    _queue.erase(found);
    _queuedNow.store(_queuedLocked(), std::memory_order_relaxed);
    return true;
}

size_t CReactorNotify::_takeAll(std::vector<Item>& batch) {
    batch.clear();
    int code = 0;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        if ((code = _disarmLocked()) == 0)
            _moveQueuedLocked(batch);
    }
    if (code != 0)
        QEL_THROW_SYSTEM(CException, "CReactorNotify::_takeAll",
                         CMessage("Failed to receive reactor notification."), code);
    return batch.size();
}

size_t CReactorNotify::_takeBatch(std::vector<Item>& batch) {
    batch.clear();
    std::lock_guard<std::mutex> guard(_mutex);
    _moveQueuedLocked(batch);
    return batch.size();
}

void CReactorNotify::_moveQueuedLocked(std::vector<Item>& batch) {
    const size_t queued = _queuedLocked();
    if (queued == 0)
        return;
    if (_head == 0) {
        batch.swap(_queue); // the queue goes on in the batch's old storage
    } else {
        batch.assign(_queue.begin() + static_cast<std::ptrdiff_t>(_head), _queue.end());
        _queue.clear();
    }
    _head = 0;
    _queuedNow.store(0, std::memory_order_relaxed);
    _takenBound = _taken.fetch_add(queued, std::memory_order_relaxed) + queued;
}

void CReactorNotify::_endBatch(std::chrono::nanoseconds linger) {
    bool lingered = linger.count() <= 0;
    for (;;) {
        bool waiting = false;
        int signal = -1;
        {
            std::lock_guard<std::mutex> guard(_mutex);
            waiting = _queuedLocked() > 0;
            if (!waiting && (lingered || _closed || _wakeup < 0)) {
                _disarmLocked();
                return;
            }
            // Queued meanwhile: the descriptor stays readable for the next call. Should the
            // readiness have been taken back meanwhile (by a nested call), it is written again.
            if (waiting && !_armed && _wakeup >= 0) {
                _armed = true;
                signal = _wakeup;
                _signalling.fetch_add(1, std::memory_order_relaxed);
            }
        }
        if (signal >= 0) {
            // Should the write fail, the items still wait: the next item or close finds them.
            const int code = _signal(signal);
            _signalling.fetch_sub(1, std::memory_order_release);
            if (code != 0) {
                std::lock_guard<std::mutex> guard(_mutex);
                _armed = false;
            }
        }
        if (waiting)
            return;
        // Still awake: a sender now finds the readiness kept and writes nothing.
        lingered = true;
        const auto until = std::chrono::steady_clock::now() + linger;
        while (_queuedNow.load(std::memory_order_relaxed) == 0 &&
               std::chrono::steady_clock::now() < until)
            spinPause();
    }
}

void CReactorNotify::_releaseTaken() {
    _taken.fetch_sub(1, std::memory_order_relaxed);
}

bool CReactorNotify::_putBack(const Item* items, size_t count) {
    if (count == 0)
        return true;
    std::lock_guard<std::mutex> guard(_mutex);
    _takenBound = _taken.fetch_sub(count, std::memory_order_relaxed) - count;
    if (_closed || _wakeup < 0)
        return false;
    if (_head >= count) {
        _head -= count;
        std::copy(items, items + count, _queue.begin() + static_cast<std::ptrdiff_t>(_head));
    } else {
        _queue.insert(_queue.begin() + static_cast<std::ptrdiff_t>(_head), items, items + count);
    }
    _queuedNow.store(_queuedLocked(), std::memory_order_relaxed);
    // Should the descriptor not turn readable, the items still wait: the next item or close
    // finds them.
    if (!_armed) {
        _armed = true;
        if (_signal(_wakeup) != 0)
            _armed = false;
    }
    return true;
}

int CReactorNotify::_signal(int fd) {
    const uint64_t one = 1;
    return ::write(fd, &one, sizeof one) == static_cast<ssize_t>(sizeof one) ? 0 : errno;
}

int CReactorNotify::_disarmLocked() {
    _armed = false;
    return _unsignalLocked();
}

int CReactorNotify::_unsignalLocked() {
    if (_wakeup < 0)
        return 0;
    uint64_t count = 0;
    return ::read(_wakeup, &count, sizeof count) < 0 && errno != EAGAIN ? errno : 0;
}

int CReactorNotify::handle_input(ACE_HANDLE) {
    Item item = 0;
    if (!_peek(item))
        return 0;
    _readData();
    if (item != 0)
        QEL_THROW(CException, "CReactorNotify::handle_input",
                  CMessage("Error reading a reactor notification pipe."),
                  CMessage("Specialized data received out of context."));
    return 0;
}

ACE_HANDLE CReactorNotify::get_handle() const {
    std::lock_guard<std::mutex> guard(_mutex);
    return _wakeup;
}

bool CReactorNotify::drain() {
    Item item = 0;
    while (_peek(item)) {
        // The published error catalogue gives this method text.
        if (item != 0)
            QEL_THROW(CException, "CReactorNotify::handle_input",
                      CMessage("Error reading a reactor notification pipe."),
                      CMessage("Specialized data received out of context."));
        _readData();
    }
    return false;
}

void CReactorNotify::close() {
    ACE_Reactor_Impl* reactor = nullptr;
    int handle = -1;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _closed = true;
        reactor = _reactor;
        _reactor = nullptr;
        handle = _wakeup;
    }
    if (reactor != nullptr)
        reactor->remove_handler(handle, ACE_Event_Handler::ALL_EVENTS_MASK);
    if (handle < 0)
        return;
    try {
        drain();
    } catch (...) {
        _closeWakeup();
        throw;
    }
    _closeWakeup();
}

size_t CReactorNotify::capacity() const {
    std::lock_guard<std::mutex> guard(_mutex);
    return _capacity;
}

void CReactorNotify::setCapacity(size_t capacity) {
    std::lock_guard<std::mutex> guard(_mutex);
    _capacity = capacity;
}

size_t CReactorNotify::pending() const {
    std::lock_guard<std::mutex> guard(_mutex);
    return _queuedLocked() + _taken.load(std::memory_order_relaxed);
}

} // namespace qel
