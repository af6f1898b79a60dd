// class_a/extended/CEventQueue.cpp
#include "class_a/extended/CEventQueue.h"

namespace qel {

CEventQueue::CEventQueue() : _time(CTimeT::now()) {}

CEventQueue::~CEventQueue() = default;

void CEventQueue::push(const CGeneralPtr<CAppEvent>& event) {
    _events.push_back(event);
    _time = CTimeT::now();
}

void CEventQueue::clear() {
    _events.clear();
    _time = CTimeT::now();
}

} // namespace qel
