// class_b/dhcp/dhcp_database/tests/BindingTextOrder.h
#pragma once
// A binding text as a string map of its pairs writes it, and the keys of a text as written:
// what a text made without a map is compared with.
#include "class_a/standard/CStringMap.h"
#include "class_b/dhcp/dhcp_database/CIPrstBinding.h"

#include <gtest/gtest.h>

#include <string>

namespace lease::test {

/// The pairs before the first option line through a string map (key order, each key once),
/// the option lines after them as they stand.
inline std::string mapOrder(const std::string& text) {
    const size_t options = text.find("option ");
    const qel::CStringMap map(options == std::string::npos ? text : text.substr(0, options), "\n");
    return map.string() + (options == std::string::npos ? "" : text.substr(options));
}

/// The keys of the lines before the first option line, comma separated, in text order.
inline std::string keysOf(const std::string& text) {
    std::string keys;
    for (size_t start = 0; start < text.size() && text.compare(start, 7, "option ") != 0;) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        keys += (keys.empty() ? "" : ",") + line.substr(0, line.find('='));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return keys;
}

/// A binding's text to store (of a network binding, or of an address binding) and the keys
/// its stored record writes.
struct KeyOrderCase {
    const char* name;
    bool network;
    std::string text;
    std::string keys;
};

/// The record's text is written in key order with these keys (comma separated) and no other.
inline void expectKeyOrder(const qel::CIPrstBinding* record, const std::string& keys) {
    ASSERT_NE(record, nullptr);
    const std::string text = record->string();
    EXPECT_EQ(text, mapOrder(text));
    EXPECT_EQ(keysOf(text), keys);
}

} // namespace lease::test
