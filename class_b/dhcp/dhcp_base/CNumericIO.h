// class_b/dhcp/dhcp_base/CNumericIO.h
#pragma once
#include "class_b/dhcp/dhcp_base/COptionText.h"
#include "class_b/dhcp/dhcp_base/CValueIO.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

namespace qel {

/// The converter of the unsigned integer types: elements of `width` bytes, big-endian, back to
/// back. Text elements are range-checked for the width: a signed reading (down to
/// -2^(8*width-1), stored as two's complement) or an unsigned one (up to 2^(8*width)-1).
template <class T, uint32_t width> class CNumericIO final : public CValueIO<T> {
    static_assert(std::is_unsigned_v<T> && width <= sizeof(T), "unsigned elements of the width");

public:
    using Values = typename CValueIO<T>::Values;
    static constexpr uint32_t bits = 8 * width;

    static constexpr bool kUsualOutput = true;

    explicit CNumericIO(CDHCPContext* context) : CValueIO<T>(context) {}

    const uint8_t* valueInput(const uint8_t* data, uint32_t length, Values& values,
                              COption& option, COptionInputContext&) override {
        this->_checkElements(option, width, length, "CNumericIO::valueInput", data);
        for (uint32_t i = 0; i < length; i += width) {
            uint64_t v = 0;
            for (uint32_t b = 0; b < width; ++b)
                v = v << 8 | data[i + b];
            values.push_back(static_cast<T>(v));
        }
        return data + length;
    }

    /// The elements go straight behind their header. In line, so that the option's own write
    /// is one call.
    [[gnu::always_inline]] uint8_t* fullOutput(uint8_t* out, uint32_t capacity, int32_t tag,
                                               Values& values, COption& option,
                                               COptionOutputContext& context) override {
        const uint64_t size = uint64_t{values.size()} * width;
        if (size == 0)
            return out;
        uint8_t* end = this->_exactOutput(out, capacity, tag, size, option, [&](uint8_t* p) {
            return _fittedValueOutput(p, 0, values, option, context);
        });
        return end != nullptr ? end : _generalOutput(out, capacity, tag, values, option, context);
    }

    /// fullOutput of the usual option, of a definition known to have no type field: without a
    /// call. Null for any other (and for no values), which fullOutput writes.
    [[gnu::always_inline]] uint8_t* usualFullOutput(uint8_t* out, uint32_t capacity, int32_t tag,
                                                    const Values& values,
                                                    const COption& option) const {
        if (values.empty())
            return nullptr;
        uint8_t* p = this->_usualHeader(out, capacity, tag, uint64_t{values.size()} * width,
                                        option);
        if (p == nullptr)
            return nullptr;
        for (const T& value : values) {
            const uint64_t v = value;
            for (uint32_t b = 0; b < width; ++b)
                *p++ = static_cast<uint8_t>(v >> (8 * (width - 1 - b)));
        }
        return p;
    }

    uint8_t* valueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                         COptionOutputContext& context) override {
        return this->_sizedValueOutput(out, capacity, values, option, context,
                                       "CNumericIO::valueOutput");
    }

    uint32_t valueSize(const Values& values, const COption&) const override {
        return static_cast<uint32_t>(values.size() * width);
    }

    std::string valueText(const Values& values, const COption& option, bool) const override {
        const bool isSigned = option.definition().elementAttributes().isSigned();
        std::string text;
        char digits[32];
        for (const T& value : values) {
            if (!text.empty())
                text += ", ";
            if constexpr (width == 8) {
                if (isSigned)
                    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
                else
                    std::snprintf(digits, sizeof digits, "%llu",
                                  static_cast<unsigned long long>(value));
            } else if constexpr (width >= 3) {
                if (isSigned)
                    std::snprintf(digits, sizeof digits, "%d",
                                  static_cast<int32_t>(static_cast<uint32_t>(value)));
                else
                    std::snprintf(digits, sizeof digits, "%u", static_cast<uint32_t>(value));
            } else {
                std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(value));
            }
            text += digits;
        }
        return text;
    }

    bool set(const std::string& text, Values& values, COption& option, COptionInputContext&,
             bool) override {
        for (const std::string& field : COptionText::split(text, false)) {
            const std::string piece = COptionText::trim(COptionText::unescape(field));
            bool negative = false;
            uint64_t magnitude = 0;
            if (!COptionText::toInteger(piece, negative, magnitude))
                this->_throwText("CNumericIO::set",
                                 qel::CMessage("Cannot set value '%1' for option %2.")
                                     << piece << option.fullTagPath().string(),
                                 qel::CMessage("Value '%1' is not a number.") << piece);
            const uint64_t maxUnsigned = bits == 64 ? UINT64_MAX : (uint64_t{1} << bits) - 1;
            const uint64_t maxNegative = uint64_t{1} << (bits - 1);
            if ((negative && magnitude > maxNegative) || (!negative && magnitude > maxUnsigned))
                this->_throwText("CNumericIO::set",
                                 qel::CMessage("Cannot set value '%1' for option %2.")
                                     << piece << option.fullTagPath().string(),
                                 qel::CMessage("Value '%1' does not fit in %2 bits.")
                                     << piece << bits);
            const uint64_t v = negative ? (0 - magnitude) & maxUnsigned : magnitude;
            values.push_back(static_cast<T>(v));
        }
        return true;
    }

protected:
    /// The general fullOutput, apart from the way taken in place.
    [[gnu::noinline]] uint8_t* _generalOutput(uint8_t* out, uint32_t capacity, int32_t tag,
                                              Values& values, COption& option,
                                              COptionOutputContext& context) {
        return CValueIO<T>::fullOutput(out, capacity, tag, values, option, context);
    }
    uint8_t* _fittedValueOutput(uint8_t* out, uint32_t, Values& values, COption&,
                                COptionOutputContext&) override {
        for (const T& value : values) {
            const uint64_t v = value;
            for (uint32_t b = 0; b < width; ++b)
                *out++ = static_cast<uint8_t>(v >> (8 * (width - 1 - b)));
        }
        return out;
    }
};

} // namespace qel
