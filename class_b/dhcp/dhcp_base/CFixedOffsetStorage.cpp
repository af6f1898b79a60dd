// class_b/dhcp/dhcp_base/CFixedOffsetStorage.cpp
#include "class_b/dhcp/dhcp_base/CFixedOffsetStorage.h"

#include "class_a/standard/qel_text.h"

namespace qel {

CFixedOffsetStorage::~CFixedOffsetStorage() = default;

void CFixedOffsetStorage::string(const std::string& text) {
    clear();
    _flat = FlatCache();
    std::string rest = text;
    std::string piece;
    while (qel_text::token(rest, ',', piece, '"')) {
        const CFixedRawOffset entry(piece);
        (*this)[static_cast<uint32_t>(entry.tag())] = entry;
    }
}

std::string CFixedOffsetStorage::string() const {
    std::string text;
    for (const auto& [tag, entry] : *this) {
        if (!text.empty())
            text += ',';
        text += '"' + entry.string() + '"';
    }
    return text;
}

const CFixedOffsetStorage::Flat& CFixedOffsetStorage::_makeFlat() const {
    auto* made = new Flat();
    made->reserve(size());
    for (const auto& [tag, entry] : *this)
        made->push_back({tag, entry.offset(), entry.length()});
    const size_t words = made->size() - (made->empty() ? 0 : 1);
    bool shaped = !made->empty() && (*made)[words].offset == static_cast<int64_t>(4 * words) &&
                  (*made)[words].length == 0;
    for (size_t k = 0; shaped && k < words; ++k)
        shaped = (*made)[k].offset == static_cast<int64_t>(4 * k) && (*made)[k].length == 4;
    made->wordsThenOpen = shaped;
    // The first one kept wins; every thread makes the same from the same table.
    const Flat* kept = nullptr;
    if (_flat.made.compare_exchange_strong(kept, made, std::memory_order_acq_rel))
        return *made;
    delete made;
    return *kept;
}

} // namespace qel
