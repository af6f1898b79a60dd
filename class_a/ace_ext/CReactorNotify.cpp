// class_a/ace_ext/CReactorNotify.cpp
#include "class_a/ace_ext/CReactorNotify.h"

#include "class_a/ace_ext/CExNotifyFull.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CGuard.h"

#include <ace/Reactor_Impl.h>

#include <cerrno>
#include <sys/eventfd.h>
#include <unistd.h>

namespace qel {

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
    CGuard<CNRMutex> guard(_mutex);
    _wakeup = fd;
}

void CReactorNotify::_closeWakeup() {
    CGuard<CNRMutex> guard(_mutex);
    _queue.clear();
    if (_wakeup >= 0)
        ::close(_wakeup);
    _wakeup = -1;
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
    CGuard<CNRMutex> guard(_mutex);
    _reactor = reactor;
    _closed = false;
}

int CReactorNotify::notify(Item item) {
    // Refusals are decided under the lock and thrown after it, so that building an exception
    // never holds up the reactor thread or other senders.
    enum class Refusal { None, NoReactor, Full, WriteFailed } refusal = Refusal::None;
    int code = 0;
    {
        CGuard<CNRMutex> guard(_mutex);
        if (_reactor == nullptr || _closed) {
            refusal = Refusal::NoReactor;
        } else if (_queue.size() >= _capacity) {
            refusal = Refusal::Full;
        } else {
            _queue.push_back(item);
            if (_queue.size() == 1) {
                // The descriptor turns readable with the first item and stays so until the
                // last one is consumed.
                const uint64_t one = 1;
                if (::write(_wakeup, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) {
                    code = errno;
                    _queue.pop_back();
                    refusal = code == EAGAIN ? Refusal::Full : Refusal::WriteFailed;
                }
            }
        }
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
        CGuard<CNRMutex> guard(_mutex);
        if (_queue.empty()) {
            empty = true;
        } else {
            if (_queue.size() == 1) {
                uint64_t count = 0;
                if (::read(_wakeup, &count, sizeof count) < 0 && errno != EAGAIN)
                    code = errno;
            }
            if (code == 0) {
                item = _queue.front();
                _queue.pop_front();
            }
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
    CGuard<CNRMutex> guard(_mutex);
    if (_queue.empty())
        return false;
    item = _queue.front();
    return true;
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
    CGuard<CNRMutex> guard(_mutex);
    return _wakeup;
}

bool CReactorNotify::drain() {
    Item item = 0;
    while (_peek(item)) {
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
        CGuard<CNRMutex> guard(_mutex);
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
    CGuard<CNRMutex> guard(_mutex);
    return _capacity;
}

void CReactorNotify::setCapacity(size_t capacity) {
    CGuard<CNRMutex> guard(_mutex);
    _capacity = capacity;
}

size_t CReactorNotify::pending() const {
    CGuard<CNRMutex> guard(_mutex);
    return _queue.size();
}

} // namespace qel
