// class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h
#pragma once
#include "class_a/standard/tests/support/HexBytes.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionInputContext.h"
#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"
#include "class_b/dhcp/dhcp_base/tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace dhcp::test {

/// Bytes from hexadecimal text; blanks between pairs are ignored.
inline std::vector<uint8_t> bytes(const std::string& hex) { return qel::test::hexBytes(hex); }

/// Upper-case hexadecimal pairs separated by blanks.
inline std::string hex(const uint8_t* data, size_t size) {
    std::string text;
    char pair[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : " %02X", data[i]);
        text += pair;
    }
    return text;
}
inline std::string hex(const std::vector<uint8_t>& data) { return hex(data.data(), data.size()); }

/// Reads the value bytes into the option.
inline void readValue(qel::COptionPtr option, const std::vector<uint8_t>& value) {
    qel::COptionInputContext context(nullptr, option.get());
    option->valueInput(value.data(), static_cast<uint32_t>(value.size()), context);
}

/// Writes the whole option (header and value) and returns the bytes.
inline std::vector<uint8_t> writeOption(qel::COptionPtr option, uint32_t capacity = 4096) {
    std::vector<uint8_t> buffer(capacity + 1, 0xEE);
    qel::COptionOutputContext context(option.get());
    uint8_t* end = option->fullOutput(buffer.data(), capacity, context);
    EXPECT_EQ(buffer[capacity], 0xEE) << "written past the capacity";
    return std::vector<uint8_t>(buffer.data(), end);
}

/// Writes the value only.
inline std::vector<uint8_t> writeValue(qel::COptionPtr option, uint32_t capacity = 4096) {
    std::vector<uint8_t> buffer(capacity + 1, 0xEE);
    qel::COptionOutputContext context(option.get());
    uint8_t* end = option->valueOutput(buffer.data(), capacity, context);
    EXPECT_EQ(buffer[capacity], 0xEE) << "written past the capacity";
    return std::vector<uint8_t>(buffer.data(), end);
}

/// Reads an option area into the store and returns the input context's skipped count.
inline uint32_t readArea(qel::COptionPtr store, const std::vector<uint8_t>& area) {
    qel::COptionInputContext context(area.data(), store.get());
    store->valueInput(area.data(), static_cast<uint32_t>(area.size()), context);
    return context.skippedCount();
}

} // namespace dhcp::test
