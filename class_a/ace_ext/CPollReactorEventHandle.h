// class_a/ace_ext/CPollReactorEventHandle.h
#pragma once
#include <ace/Event_Handler.h>

namespace qel {

/// What one registered descriptor waits for in a poll(2) set: its key (the descriptor), the
/// reactor mask and the poll events derived from it.
class CPollReactorEventHandle {
public:
    CPollReactorEventHandle(ACE_HANDLE key, ACE_Reactor_Mask mask);
    virtual ~CPollReactorEventHandle();

    /// READ and ACCEPT wait for POLLIN, WRITE and CONNECT for POLLOUT, EXCEPT for POLLPRI;
    /// other bits select nothing.
    static short toPollEvents(ACE_Reactor_Mask mask);
    /// The reactor events that returned poll events give for a mask: READ for input, a hang-up
    /// or an error when the mask reads or accepts; WRITE for output, a hang-up or an error when
    /// it writes or connects; EXCEPT for urgent data, a hang-up or an error when it asks for
    /// exceptions.
    static ACE_Reactor_Mask toReactorMask(short revents, ACE_Reactor_Mask mask);

    ACE_HANDLE key() const { return _key; }
    ACE_Reactor_Mask mask() const { return _mask; }
    short pollEvents() const { return _pollEvents; }

    void addMask(ACE_Reactor_Mask mask);
    void clearMask(ACE_Reactor_Mask mask);
    void setMask(ACE_Reactor_Mask mask);
    /// The events a finished wait reported, as reactor mask bits.
    ACE_Reactor_Mask activatedMask(short revents) const;

private:
    ACE_HANDLE _key;
    ACE_Reactor_Mask _mask = 0;
    short _pollEvents = 0;
};

} // namespace qel
