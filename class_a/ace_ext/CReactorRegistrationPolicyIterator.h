// class_a/ace_ext/CReactorRegistrationPolicyIterator.h
#pragma once
#include <ace/Event_Handler.h>

#include <cstddef>

namespace qel {

/// Walks a registration table from slot 0 to its entries-in-use count, stopping at every entry
/// that holds a handler.
template <class R>
class CReactorRegistrationPolicyIterator {
public:
    using HandlerPointer = typename R::HandlerPointerType;

    explicit CReactorRegistrationPolicyIterator(R& registration) : _registration(&registration) {}

    /// The next entry's handler; false when the walk is over.
    bool next(HandlerPointer& handler) {
        while (_slot < _registration->entriesInUse()) {
            const int slot = static_cast<int>(_slot++);
            _registration->handlerAt(handler, slot);
            if (handler.isValid()) {
                _handle = _registration->handleAt(slot);
                return true;
            }
        }
        handler = HandlerPointer();
        return false;
    }
    /// The handle of the entry `next` stopped at.
    ACE_HANDLE handle() const { return _handle; }

private:
    R* _registration;
    size_t _slot = 0;
    ACE_HANDLE _handle = ACE_INVALID_HANDLE;
};

} // namespace qel
