// class_a/standard/qel_text_escape.h
#pragma once
#include "class_a/standard/qel_text.h"

#include <string>

// The backslash escape form of the text module: "\n", "\r", "\\", "\"" and "\xHH".

namespace qel::qel_text {

/// Writes any byte string as printable text: line feed, carriage return, double quote and
/// backslash as two-character escapes, other bytes below 0x20 and from 0x80 as "\xHH".
std::string escapeControlChars(const std::string& text);

} // namespace qel::qel_text

/// Resolves the escapes of a text (up to its first zero byte); any other escaped character
/// stands for itself. Throws when "\x" is followed by fewer than two characters.
std::string process_control_chars(const std::string& text);
