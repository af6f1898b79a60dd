// class_a/standard/tests/OctetsTestSupport.h
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qel::test {

using Bytes = std::vector<uint8_t>;

/// The octets as upper-case hex pairs, each followed by a blank: "30 82 00 0D ".
inline std::string hex(const Bytes& bytes) {
    std::string out;
    char two[4];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02X ", b);
        out += two;
    }
    return out;
}

} // namespace qel::test
