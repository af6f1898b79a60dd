// class_b/dhcp/dhcp_base/COptionOutputContext.cpp
#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"

#include "class_b/dhcp/dhcp_base/CDHCPContext.h"

#include <algorithm>
#include <iterator>

namespace qel {

// Holds the slower paths of the filter that decides which option tags a serialisation writes,
// behind the inline tests in the header. Excluded tags outside the 64-bit window go to a small
// array, then a set. _judge and _open settle a DHCP context not yet known and remember the result
// in mutable members for later tags.
COptionOutputContext::~COptionOutputContext() = default;

void COptionOutputContext::_excludeElsewhere(int32_t tag) {
    // Looking through the array first keeps a tag it already holds out of the set, which takes the
    // ninth distinct tag onwards.
    for (uint32_t i = 0; i < _fewCount; ++i)
        if (_few[i] == tag)
            return;
    if (_fewCount < std::size(_few))
        _few[_fewCount++] = tag;
    else
        _excluded.insert(tag);
}

bool COptionOutputContext::_isExcludedElsewhere(int32_t tag) const {
    for (uint32_t i = 0; i < _fewCount; ++i)
        if (_few[i] == tag)
            return true;
    return !_excluded.empty() && _excluded.count(tag) != 0;
}

void COptionOutputContext::_askFamily(const CDHCPContext* context) const {
    _familyValue = context->family().value();
    if (!CDHCPContext::serverControlRange(_familyValue, _controlLow, _controlHigh)) {
        _controlLow = 1;
        _controlHigh = 0;
    }
    _familyContext = context;
}

bool COptionOutputContext::_isControlElsewhere(const CDHCPContext* context, uint32_t tag) {
    return context->isServerControlOption(tag); // throws for a family without the range
}

void COptionOutputContext::_openFor(const CDHCPContext* context, uint32_t low,
                                    uint64_t span) const {
    _openContext = context;
    _shutLow = _controlShutLow = low;
    _shutSpan = _controlShutSpan = span;
    // The tags left out so far, unsigned: from the range's low end to its high end where the
    // range lies on one side of 0, else all of them.
    if (_excludedLow > _excludedHigh)
        return;
    // Excluded tags 53 to 61 shut just that span. As unsigned numbers, -1 to 3 would run from
    // 4294967295 down to 3, so everything is shut and isExcluded decides.
    if (_excludedLow >= 0 || _excludedHigh < 0)
        _shut(static_cast<uint32_t>(_excludedLow), static_cast<uint32_t>(_excludedHigh));
    else
        _shut(0, UINT32_MAX);
}

bool COptionOutputContext::_open(const CDHCPContext* context, uint32_t tag) const {
    _openFor(context, 0, 0);
    return !isExcluded(static_cast<int32_t>(tag));
}

bool COptionOutputContext::_judge(const CDHCPContext* context, uint32_t tag) const {
    _leftOutCount = 0;
    if (!_includeServerControl && context != nullptr) {
        if (context != _familyContext)
            _askFamily(context);
        if (_controlLow > _controlHigh) {
            // Nothing is remembered here: with every tag shut, writesAtOnce fails and the next tag
            // comes back to ask the context again.
            _judgedContext = nullptr;
            _closeAll();
            return !_isControlElsewhere(context, tag) && !isExcluded(static_cast<int32_t>(tag));
        }
        _leftOutLow = _controlLow;
        _leftOutCount = uint64_t{_controlHigh} - _controlLow + 1;
    }
    _judgedContext = context;
    _openFor(context, _leftOutLow, _leftOutCount);
    // The subtraction wraps, so one test covers both ends: with 100 to 103 left out, tag 102 gives
    // 2, below 4, while 99 gives 4294967295.
    if (uint64_t{tag - _leftOutLow} < _leftOutCount)
        return false;
    return !isExcluded(static_cast<int32_t>(tag));
}

} // namespace qel
