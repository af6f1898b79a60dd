// class_b/dhcp/bindprobe/CPoolRangeIndex.cpp
#include "class_b/dhcp/bindprobe/CPoolRangeIndex.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace qel {

namespace {

void trimBlanks(std::string& text) {
    const size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
}

} // namespace

void CPoolRangeIndex::add(std::string first, std::string last) {
    trimBlanks(first);
    trimBlanks(last);
    if (last < first)
        std::swap(first, last);
    _low.push_back(std::move(first));
    _high.push_back(std::move(last));
}

void CPoolRangeIndex::seal() {
    std::vector<size_t> order(_low.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [this](size_t a, size_t b) { return _low[a] < _low[b]; });
    std::vector<std::string> low, high;
    low.reserve(order.size());
    high.reserve(order.size());
    for (size_t at : order) {
        low.push_back(std::move(_low[at]));
        high.push_back(std::move(_high[at]));
    }
    _low = std::move(low);
    _high = std::move(high);
    _reach.resize(_low.size());
    for (size_t i = 0; i < _low.size(); ++i)
        _reach[i] = i == 0 || _high[i] > _high[_reach[i - 1]] ? i : _reach[i - 1];
}

bool CPoolRangeIndex::holds(const std::string& address) const {
    // Every range that starts at or below the address is among the first `below`; one of
    // them holds it when the highest upper end of these reaches it.
    const size_t below = static_cast<size_t>(
        std::upper_bound(_low.begin(), _low.end(), address) - _low.begin());
    return below != 0 && _high[_reach[below - 1]] >= address;
}

} // namespace qel
