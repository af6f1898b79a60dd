// class_a/standard/tests/support/HexBytes.h
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace qel::test {

/// The bytes that hexadecimal text spells, in either case; blanks, '-' and ':' between digits
/// are ignored. Throws std::invalid_argument on any other character or an odd digit count, so
/// that a mistyped table row fails its test instead of losing a byte.
std::vector<uint8_t> hexBytes(std::string_view text);

} // namespace qel::test
