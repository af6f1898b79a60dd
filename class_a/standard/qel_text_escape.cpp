// class_a/standard/qel_text_escape.cpp
#include "class_a/standard/qel_text_escape.h"

#include "class_a/standard/CException.h"

#include <cstdlib>
#include <cstring>

namespace qel::qel_text {

std::string escapeControlChars(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        switch (byte) {
        case '\n': result += "\\n"; break;
        case '\r': result += "\\r"; break;
        case '"': result += "\\\""; break;
        case '\\': result += "\\\\"; break;
        default:
            if (byte < 0x20 || byte >= 0x80) {
                result += "\\x";
                result += kHex[byte >> 4];
                result += kHex[byte & 0x0F];
            } else {
                result += ch;
            }
        }
    }
    return result;
}

} // namespace qel::qel_text

std::string process_control_chars(const std::string& text) {
    const char* p = text.c_str();
    const size_t length = std::strlen(p);
    std::string result;
    result.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        if (p[i] != '\\' || i + 1 == length) {
            result += p[i];
            continue;
        }
        const char escaped = p[++i];
        switch (escaped) {
        case 'n': result += '\n'; break;
        case 'r': result += '\r'; break;
        case 'x': {
            if (length - i - 1 < 2)
                QEL_THROW_STATIC(qel::CException, "::process_control_chars",
                                 qel::CMessage("Cannot process control characters in text '%1'.")
                                     << text,
                                 qel::CMessage("Insufficient digits for a hex escape sequence."));
            const char digits[3] = {p[i + 1], p[i + 2], '\0'};
            result += static_cast<char>(std::strtoul(digits, nullptr, 16) & 0xFF);
            i += 2;
            break;
        }
        default: result += escaped;
        }
    }
    return result;
}
