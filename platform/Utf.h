// platform/Utf.h
#pragma once
#include <string>
#include <string_view>

// UTF-8 <-> UTF-16 conversion. Malformed input never fails: every ill-formed sequence (a
// maximal subpart in Unicode's sense) and every unpaired surrogate becomes U+FFFD.
namespace qel::platform {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
/// The offset of the first byte that starts an ill-formed sequence (an overlong form, a
/// surrogate, a value above U+10FFFF, a stray or missing continuation byte); npos when the text
/// is well-formed UTF-8.
size_t firstInvalidUtf8(std::string_view text);

} // namespace qel::platform
