// class_b/dhcp/bindprobe/CLeaseQueryColumnText.h
#pragma once
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CTimeT.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace qel {

/// Texts of the columns the lease-query look-ups bind and read, in the forms the value types'
/// own converters write and read, without their general parsing and without strings of their
/// own: what a look-up does for every row it reads and every argument it binds.
class CLeaseQueryColumnText {
public:
    /// The value types whose own converters read a plain decimal text as plainDigits does.
    template <class V>
    static constexpr bool kPlainNumber =
        std::is_same_v<V, uint32_t> || std::is_same_v<V, int32_t> || std::is_same_v<V, int64_t> ||
        std::is_same_v<V, CTimeT>;

    /// The number of a text of decimal digits alone, without a leading zero and with fewer
    /// digits than the largest value of V has; false for any other text (a sign, a null marker,
    /// a longer number), which the converter reads or refuses.
    template <class V>
    static bool plainDigits(const std::string& text, V& value) {
        static_assert(kPlainNumber<V>);
        constexpr size_t kMaxDigits =
            std::is_same_v<V, uint32_t> || std::is_same_v<V, int32_t> ? 9 : 18;
        const size_t size = text.size();
        if (size == 0 || size > kMaxDigits || (text[0] == '0' && size > 1))
            return false;
        int64_t number = 0;
        for (size_t i = 0; i < size; ++i) {
            // Any other character than a digit wraps to more than 9.
            const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
            if (digit > 9)
                return false;
            number = number * 10 + static_cast<int64_t>(digit);
        }
        if constexpr (std::is_same_v<V, CTimeT>)
            value.set(number);
        else
            value = static_cast<V>(number);
        return true;
    }

    /// The address's stored (fixed-width) text, as fat_string() gives it, written over `text`
    /// so that an argument kept for the next look-up keeps its storage; an address of neither
    /// family takes fat_string(), which refuses it.
    static void setStoredAddress(const CIPAddress& address, std::string& text);
};

} // namespace qel
