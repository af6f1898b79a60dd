// class_a/standard/CBase64.cpp
#include "class_a/standard/CBase64.h"

#include "class_a/standard/CException.h"

#include <array>
#include <cstdint>

namespace qel {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
constexpr uint8_t kPad = 64;
constexpr uint8_t kInvalid = 0xFF;

constexpr std::array<uint8_t, 128> makeDecoderTable() {
    std::array<uint8_t, 128> table{};
    for (auto& value : table)
        value = kInvalid;
    for (uint8_t i = 0; i <= kPad; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<uint8_t, 128> kDecoder = makeDecoderTable();

} // namespace

std::string CBase64::encode(const qel::CHexStore& store) {
    const uint64_t size = store.size();
    const unsigned char* bytes = store.rawData();
    std::string text;
    text.reserve(static_cast<size_t>((size + 2) / 3 * 4));
    for (uint64_t i = 0; i < size; i += 3) {
        const uint64_t block = size - i < 3 ? size - i : 3;
        const unsigned b0 = bytes[i];
        const unsigned b1 = block > 1 ? bytes[i + 1] : 0;
        const unsigned b2 = block > 2 ? bytes[i + 2] : 0;
        unsigned p = b0 >> 2;
        unsigned q = ((b0 & 3) << 4) | (b1 >> 4);
        unsigned r = ((b1 & 0x0F) << 2) | (b2 >> 6);
        unsigned s = b2 & 0x3F;
        if (block == 1)
            r = s = kPad;
        else if (block == 2)
            s = kPad;
        text += kAlphabet[p];
        text += kAlphabet[q];
        text += kAlphabet[r];
        text += kAlphabet[s];
    }
    return text;
}

qel::CHexStore CBase64::decode(const std::string& text) {
    if (text.size() % 4 != 0)
        QEL_THROW_STATIC(qel::CException, "CBase64::decode",
                         qel::CMessage("Cannot decode input '%1' from base 64.") << text,
                         qel::CMessage("Invalid length."));
    qel::CHexStore store(16, "-");
    for (size_t i = 0; i < text.size(); i += 4) {
        unsigned v[4];
        for (size_t k = 0; k < 4; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if (c >= kDecoder.size() || kDecoder[c] == kInvalid)
                QEL_THROW_STATIC(qel::CException, "CBase64::decode",
                                 qel::CMessage("Error decoding base 64."),
                                 qel::CMessage("Invalid data."));
            v[k] = kDecoder[c];
        }
        // A pad character carries no bits: its value 64 falls off every 8-bit result.
        const unsigned char group[3] = {
            static_cast<unsigned char>((v[0] << 2) | ((v[1] >> 4) & 3)),
            static_cast<unsigned char>((v[1] << 4) | ((v[2] >> 2) & 0x0F)),
            static_cast<unsigned char>((v[2] << 6) | (v[3] & 0x3F)),
        };
        store.append(group, 3);
        if (v[3] == kPad) {
            store.pop_back();
            if (v[2] == kPad)
                store.pop_back();
        }
    }
    return store;
}

} // namespace qel
