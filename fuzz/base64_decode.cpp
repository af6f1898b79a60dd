// fuzz/base64_decode.cpp
// Decodes arbitrary text as Base64 and encodes arbitrary bytes. A refused text must throw a
// CException; an accepted one must have the size its groups and pads give, and bytes must
// survive encoding and decoding unchanged.
#include "class_a/standard/CBase64.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CHexStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace qel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const qel::CHexStore decoded = CBase64::decode(text);
        size_t expected = 0;
        for (size_t g = 0; g + 3 < size; g += 4) {
            size_t keep = 3;
            if (text[g + 3] == '=')
                keep = text[g + 2] == '=' ? 1 : 2;
            expected += keep;
        }
        if (size % 4 != 0 || decoded.size() != expected)
            std::abort();
    } catch (const qel::CException&) {
    }

    const qel::CHexStore bytes(data, size);
    const std::string encoded = CBase64::encode(bytes);
    if (encoded.size() != (size + 2) / 3 * 4)
        std::abort();
    const qel::CHexStore back = CBase64::decode(encoded);
    if (back.size() != size || (size != 0 && std::memcmp(back.data(), data, size) != 0))
        std::abort();
    return 0;
}
