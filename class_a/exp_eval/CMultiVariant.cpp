// class_a/exp_eval/CMultiVariant.cpp
#include "class_a/exp_eval/CMultiVariant.h"

namespace qel {

void CMultiVariant::pop_back() {
    if (!_values.empty())
        _values.pop_back();
}

void CMultiVariant::append(const CMultiVariant& other) {
    if (&other == this) {
        const std::deque<CVariant> copy = other._values;
        _values.insert(_values.end(), copy.begin(), copy.end());
        return;
    }
    _values.insert(_values.end(), other._values.begin(), other._values.end());
}

std::string CMultiVariant::toString() const {
    std::string text;
    for (auto it = _values.begin(); it != _values.end(); ++it) {
        if (it != _values.begin())
            text += ',';
        text += it->string();
    }
    return text;
}

} // namespace qel
