// platform/Utf.h
#pragma once
#include <string>
#include <string_view>

// UTF-8 <-> UTF-16 conversion. Malformed input never fails: every ill-formed sequence (a
// maximal subpart in Unicode's sense) and every unpaired surrogate becomes U+FFFD.
namespace qel::platform {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

} // namespace qel::platform
