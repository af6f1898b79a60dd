// class_b/dhcp/dhcp_database/CDHCPRecordText.cpp
#include "class_b/dhcp/dhcp_database/CDHCPRecordText.h"

#include <charconv>

namespace {

template <class N> bool parseDecimal(const std::string& text, N& out) {
    // Digits only after an optional "-": no blanks, "+", or empty text.
    const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == digits || text.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    N value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    out = value;
    return true;
}

} // namespace

std::string CDHCPRecordText::join(const qel::CStringMap& map, const char* method,
                                  const std::string& message) {
    for (const auto& [key, value] : map)
        if (value.find_first_of("\r\n") != std::string::npos)
            QEL_THROW_STATIC(qel::CException, method, qel::CMessage(message),
                             qel::CMessage("The value of '%1' holds a line break.") << key);
    return map.join("\n", true, "");
}

bool CDHCPRecordText::parseLong(const std::string& text, int32_t& out) {
    return parseDecimal(text, out);
}

bool CDHCPRecordText::parseULong(const std::string& text, uint32_t& out) {
    return (text.empty() || text[0] != '-') && parseDecimal(text, out);
}

bool CDHCPRecordText::parseBool(const std::string& text, bool& out) {
    if (text == "true" || text == "True" || text == "TRUE")
        out = true;
    else if (text == "false" || text == "False" || text == "FALSE")
        out = false;
    else
        return false;
    return true;
}

void CDHCPRecordText::fail(const char* method, const std::string& message,
                           const std::string& reason) {
    QEL_THROW_STATIC(qel::CException, method, qel::CMessage(message), qel::CMessage(reason));
}
