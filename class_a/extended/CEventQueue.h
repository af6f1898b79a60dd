// class_a/extended/CEventQueue.h
#pragma once
#include "class_a/extended/CAppEvent.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CTimeT.h"

#include <cstddef>
#include <vector>

namespace qel {

/// A batch of system-bus events in the order added, stamped with the time of its last change.
/// Takes no lock.
class CEventQueue {
public:
    using Events = std::vector<CGeneralPtr<CAppEvent>>;
    using const_iterator = Events::const_iterator;

    CEventQueue();
    virtual ~CEventQueue();

    void push(const CGeneralPtr<CAppEvent>& event);
    void clear();
    size_t size() const { return _events.size(); }
    bool empty() const { return _events.empty(); }
    const_iterator begin() const { return _events.begin(); }
    const_iterator end() const { return _events.end(); }
    const CTimeT& time() const { return _time; }

private:
    CTimeT _time;
    Events _events;
};

} // namespace qel
