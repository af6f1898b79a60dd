// class_b/dhcp/dhcp_base/CFixedOffsetStorage.cpp
#include "class_b/dhcp/dhcp_base/CFixedOffsetStorage.h"

#include "class_a/standard/qel_text.h"

CFixedOffsetStorage::~CFixedOffsetStorage() = default;

void CFixedOffsetStorage::string(const std::string& text) {
    clear();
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
