// class_b/dhcp/dhcp_base/COptionOutputContext.cpp
#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"

#include "class_b/dhcp/dhcp_base/CDHCPContext.h"

#include <algorithm>
#include <iterator>

namespace qel {

COptionOutputContext::~COptionOutputContext() = default;

void COptionOutputContext::_excludeElsewhere(int32_t tag) {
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

bool COptionOutputContext::_judge(const CDHCPContext* context, uint32_t tag) const {
    _leftOutCount = 0;
    if (!_includeServerControl && context != nullptr) {
        if (context != _familyContext)
            _askFamily(context);
        if (_controlLow > _controlHigh) {
            _judgedContext = nullptr;
            return !_isControlElsewhere(context, tag) && !isExcluded(static_cast<int32_t>(tag));
        }
        _leftOutLow = _controlLow;
        _leftOutCount = uint64_t{_controlHigh} - _controlLow + 1;
    }
    _judgedContext = context;
    if (uint64_t{tag - _leftOutLow} < _leftOutCount)
        return false;
    return !isExcluded(static_cast<int32_t>(tag));
}

} // namespace qel
