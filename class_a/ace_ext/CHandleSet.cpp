// class_a/ace_ext/CHandleSet.cpp
#include "class_a/ace_ext/CHandleSet.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace qel {

namespace {
// Stores descriptors as bits in 64-bit words: descriptor h is bit h % 64 of word h / 64, so 130 is
// bit 2 of word 2. set and clear keep _count equal to the number of one bits, which maxHandle and
// operator== rely on. The vector grows in set and is not shortened here, so equal sets can differ
// in length.
constexpr int kBits = 64;
} // namespace

bool CHandleSet::set(int handle) {
    if (handle < 0)
        return false;
    const size_t word = static_cast<size_t>(handle) / kBits;
    if (word >= _words.size())
        _words.resize(word + 1, 0);
    const uint64_t bit = uint64_t{1} << (handle % kBits);
    // Only a bit that changes moves the count, so adding a member twice counts it once.
    if ((_words[word] & bit) == 0) {
        _words[word] |= bit;
        ++_count;
    }
    return true;
}

void CHandleSet::clear(int handle) {
    if (handle < 0)
        return;
    const size_t word = static_cast<size_t>(handle) / kBits;
    if (word >= _words.size())
        return;
    const uint64_t bit = uint64_t{1} << (handle % kBits);
    if ((_words[word] & bit) != 0) {
        _words[word] &= ~bit;
        --_count;
    }
}

bool CHandleSet::isSet(int handle) const {
    if (handle < 0)
        return false;
    const size_t word = static_cast<size_t>(handle) / kBits;
    return word < _words.size() && (_words[word] & (uint64_t{1} << (handle % kBits))) != 0;
}

int CHandleSet::maxHandle() const {
    if (_count == 0)
        return -1;
    // If the highest non-zero word is word 1 with only bit 5 set, it has 58 leading zeros, giving
    // 64 + 63 - 58 = 69.
    for (size_t word = _words.size(); word-- > 0;)
        if (_words[word] != 0)
            return static_cast<int>(word * kBits) + (kBits - 1 - std::countl_zero(_words[word]));
    return -1;
}

void CHandleSet::reset() {
    for (auto& w : _words)
        w = 0;
    _count = 0;
}

int CHandleSet::next(int after) const {
    // Adding 1 to the largest int would overflow, and no member can lie above it.
    if (after == std::numeric_limits<int>::max())
        return -1;
    const int from = after < 0 ? 0 : after + 1;
    size_t word = static_cast<size_t>(from) / kBits;
    if (word >= _words.size())
        return -1;
    // Drops the bits below `from` in the first word: after = 65 gives from = 66, so bits 0 and 1
    // of word 1 are masked out.
    uint64_t bits = _words[word] & (~uint64_t{0} << (from % kBits));
    for (;;) {
        if (bits != 0)
            return static_cast<int>(word * kBits) + std::countr_zero(bits);
        if (++word >= _words.size())
            return -1;
        bits = _words[word];
    }
}

bool CHandleSet::operator==(const CHandleSet& other) const {
    if (_count != other._count)
        return false;
    const size_t common = std::min(_words.size(), other._words.size());
    for (size_t i = 0; i < common; ++i)
        if (_words[i] != other._words[i])
            return false;
    // Members are counted equal, so any longer tail is all zero.
    return true;
}

} // namespace qel
