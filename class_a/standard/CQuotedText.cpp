// class_a/standard/CQuotedText.cpp
#include "class_a/standard/CQuotedText.h"

#include <array>
#include <cstdio>
#include <utility>

namespace qel {

namespace {

const char kValueEnds[] = "\n\r\t";
const char kMessageValueEnds[] = "\n\r\t'";

// The bytes a key name is made of; a secret name that follows one of them is part of a longer
// name ("bypass"), a dot starts a new part ("rconsole.password").
bool isNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '-';
}

const std::array<const char*, 4> kSecretNames = {"pass", "password", "console_pass", "pass_hash"};

} // namespace

const std::string& CQuotedText::mask() {
    static const std::string text = "**********";
    return text;
}

bool CQuotedText::isSecretKey(const std::string& key) {
    const size_t dot = key.rfind('.');
    const std::string last = dot == std::string::npos ? key : key.substr(dot + 1);
    for (const char* name : kSecretNames)
        if (last == name)
            return true;
    return false;
}

namespace {

std::string maskedUpTo(std::string text, const char* ends) {
    for (size_t equals = text.find('='); equals != std::string::npos;
         equals = text.find('=', equals + 1)) {
        size_t start = equals;
        while (start > 0 && isNameByte(text[start - 1]))
            --start;
        if (start == equals || !CQuotedText::isSecretKey(text.substr(start, equals - start)))
            continue;
        size_t end = text.find_first_of(ends, equals + 1);
        if (end == std::string::npos)
            end = text.size();
        text.replace(equals + 1, end - equals - 1, CQuotedText::mask());
        equals += CQuotedText::mask().size();
    }
    return text;
}

} // namespace

std::string CQuotedText::masked(std::string text) {
    return maskedUpTo(std::move(text), kValueEnds);
}

std::string CQuotedText::maskedMessage(std::string text) {
    return maskedUpTo(std::move(text), kMessageValueEnds);
}

std::string CQuotedText::quoted(const std::string& text) {
    const std::string shown = masked(text);
    const size_t kept = shown.size() > kMostBytes ? kMostBytes : shown.size();
    std::string out = "'";
    for (size_t i = 0; i < kept; ++i) {
        const auto c = static_cast<unsigned char>(shown[i]);
        if (c < 0x20 || c == 0x7F) {
            std::array<char, 8> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\x%02X", c);
            out += escaped.data();
        } else {
            out += static_cast<char>(c);
        }
    }
    if (kept == shown.size())
        return out + "'";
    // The length of the input, not of its masked form.
    return out + "...' (" + std::to_string(text.size()) + " bytes)";
}

} // namespace qel
