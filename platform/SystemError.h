// platform/SystemError.h
#pragma once
#include <cstdint>
#include <string>

namespace qel::platform {

/// The C library's text for an errno value (strerror_r), untrimmed. False when the library
/// has no text for the code (its "Unknown error N" form counts as none); text is then empty.
bool systemErrorMessage(int32_t code, std::string& text);

} // namespace qel::platform
