// class_a/standard/CBase64.h
#pragma once
#include "class_a/standard/CHexStore.h"

#include <string>

namespace qel {

/// Base64 (RFC 4648 alphabet, padded, no line breaks) between byte sequences and text.
class CBase64 {
public:
    CBase64() = delete;
    virtual ~CBase64() = default;

    static std::string encode(const qel::CHexStore& store);
    /// The text's length must be a multiple of 4; pad characters may end any group.
    static qel::CHexStore decode(const std::string& text);
};

} // namespace qel
