// class_b/dhcp/dhcp_base/COptionText.cpp
#include "class_b/dhcp/dhcp_base/COptionText.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CParseException.h"
#include "class_a/standard/qel_text_escape.h"

namespace qel {

namespace {

const char* const kBlanks = " \t\n\r";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The position of the first top-level separator from start (npos for none); nesting counts
// braces and brackets outside quotes.
size_t findTopLevel(const std::string& text, size_t start, char separator, bool nested,
                    int* depthOut) {
    bool quoted = false;
    int depth = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (nested && (c == '{' || c == '['))
            ++depth;
        else if (nested && (c == '}' || c == ']'))
            --depth;
        else if (c == separator && depth == 0) {
            if (depthOut != nullptr)
                *depthOut = depth;
            return i;
        }
        if (depth < 0)
            break;
    }
    if (depthOut != nullptr)
        *depthOut = depth;
    return std::string::npos;
}

[[noreturn]] void unbalanced(const std::string& text, int depth) {
    QEL_THROW_STATIC(qel::CParseException, "COptionText::split",
                     qel::CMessage("Cannot parse text '%1'.") << text,
                     qel::CMessage(depth < 0 ? "Missing an opening brace."
                                             : "Missing a closing brace."));
}

} // namespace

std::string COptionText::trim(const std::string& text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

std::vector<std::string> COptionText::split(const std::string& text, bool nested) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < text.size()) {
        int depth = 0;
        const size_t comma = findTopLevel(text, start, ',', nested, &depth);
        if (comma == std::string::npos) {
            if (depth != 0)
                unbalanced(text, depth);
            fields.push_back(trim(text.substr(start)));
            break;
        }
        fields.push_back(trim(text.substr(start, comma - start)));
        start = comma + 1;
    }
    return fields;
}

std::string COptionText::unquote(const std::string& field) {
    std::string text = trim(field);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        // The closing quote must not be escaped: count the backslashes before it.
        size_t backslashes = 0;
        for (size_t i = text.size() - 1; i > 1 && text[i - 1] == '\\'; --i)
            ++backslashes;
        if (backslashes % 2 == 0)
            return text.substr(1, text.size() - 2);
    }
    return text;
}

std::string COptionText::unescape(const std::string& field) {
    return process_control_chars(unquote(field));
}

bool COptionText::toInteger(const std::string& text, bool& negative, uint64_t& magnitude) {
    size_t i = 0;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i + 1 < text.size() && text[i] == '0') {
        base = 8;
        ++i;
    }
    if (i == text.size())
        return false;
    magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        if (digit >= base)
            return false;
        if (magnitude > (UINT64_MAX - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
            return false;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    return true;
}

bool COptionText::isBracketed(const std::string& text) {
    const std::string t = trim(text);
    return t.size() >= 2 && t.front() == '[' && t.back() == ']';
}

bool COptionText::nextObject(std::string& text, std::map<std::string, std::string>& members) {
    members.clear();
    size_t start = 0;
    while (start < text.size() && (isBlank(text[start]) || text[start] == ','))
        ++start;
    if (start == text.size()) {
        text.clear();
        return false;
    }
    int depth = 0;
    size_t end = findTopLevel(text, start, ',', true, &depth);
    if (end == std::string::npos && depth != 0)
        unbalanced(text, depth);
    if (end == std::string::npos)
        end = text.size();
    std::string object = trim(text.substr(start, end - start));
    text.erase(0, end);
    if (object.size() < 2 || object.front() != '{' || object.back() != '}')
        QEL_THROW_STATIC(qel::CParseException, "COptionText::nextObject",
                         qel::CMessage("Cannot parse JSON format."),
                         qel::CMessage("Text '%1' is not an object.") << object);
    object = object.substr(1, object.size() - 2);
    for (const std::string& member : split(object, true)) {
        if (member.empty())
            continue;
        const size_t colon = findTopLevel(member, 0, ':', true, nullptr);
        if (colon == std::string::npos)
            QEL_THROW_STATIC(qel::CParseException, "COptionText::nextObject",
                             qel::CMessage("Cannot parse JSON format."),
                             qel::CMessage("Text '%1' does not name an attribute.") << member);
        const std::string name = unescape(member.substr(0, colon));
        std::string value = trim(member.substr(colon + 1));
        if (value.size() >= 2 && value.front() == '[' && value.back() == ']')
            value = trim(value.substr(1, value.size() - 2));
        members[name] = value;
    }
    return true;
}

} // namespace qel
