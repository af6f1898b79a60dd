// class_a/ace_ext/CPollReactorEventHandle.cpp
#include "class_a/ace_ext/CPollReactorEventHandle.h"

#include <poll.h>

namespace qel {

// Translates between reactor masks and poll(2) event bits for one descriptor. Every mask change
// goes through setMask, which derives the poll events anew, so the two fields stay in step. After
// a wait, activatedMask turns the returned events back into mask bits, limited to what the current
// mask asks for.
CPollReactorEventHandle::CPollReactorEventHandle(ACE_HANDLE key, ACE_Reactor_Mask mask)
    : _key(key) {
    setMask(mask);
}

CPollReactorEventHandle::~CPollReactorEventHandle() = default;

short CPollReactorEventHandle::toPollEvents(ACE_Reactor_Mask mask) {
    short events = 0;
    if ((mask & (ACE_Event_Handler::READ_MASK | ACE_Event_Handler::ACCEPT_MASK)) != 0)
        events |= POLLIN;
    if ((mask & (ACE_Event_Handler::WRITE_MASK | ACE_Event_Handler::CONNECT_MASK)) != 0)
        events |= POLLOUT;
    if ((mask & ACE_Event_Handler::EXCEPT_MASK) != 0)
        events |= POLLPRI;
    return events;
}

ACE_Reactor_Mask CPollReactorEventHandle::toReactorMask(short revents, ACE_Reactor_Mask mask) {
    // poll reports these three without being asked, so a failure reaches each part the mask
    // covers: with READ and WRITE set, POLLHUP alone gives both.
    constexpr short kFailure = POLLHUP | POLLERR | POLLNVAL;
    ACE_Reactor_Mask result = 0;
    if ((mask & (ACE_Event_Handler::READ_MASK | ACE_Event_Handler::ACCEPT_MASK)) != 0 &&
        (revents & (POLLIN | kFailure)) != 0)
        result |= ACE_Event_Handler::READ_MASK;
    // ACCEPT and CONNECT are folded into READ and WRITE: a CONNECT mask with POLLOUT gives
    // WRITE_MASK.
    if ((mask & (ACE_Event_Handler::WRITE_MASK | ACE_Event_Handler::CONNECT_MASK)) != 0 &&
        (revents & (POLLOUT | kFailure)) != 0)
        result |= ACE_Event_Handler::WRITE_MASK;
    if ((mask & ACE_Event_Handler::EXCEPT_MASK) != 0 && (revents & (POLLPRI | kFailure)) != 0)
        result |= ACE_Event_Handler::EXCEPT_MASK;
    return result;
}

void CPollReactorEventHandle::addMask(ACE_Reactor_Mask mask) {
    setMask(_mask | mask);
}

void CPollReactorEventHandle::clearMask(ACE_Reactor_Mask mask) {
    setMask(_mask & ~mask);
}

void CPollReactorEventHandle::setMask(ACE_Reactor_Mask mask) {
    _mask = mask;
    _pollEvents = toPollEvents(mask);
}

ACE_Reactor_Mask CPollReactorEventHandle::activatedMask(short revents) const {
    return toReactorMask(revents, _mask);
}

} // namespace qel
