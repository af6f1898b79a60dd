// platform/SystemError.cpp
#include "platform/SystemError.h"

#include <cstdio>
#include <cstring>

namespace qel::platform {

namespace {

// strerror_r comes in two forms; overloads on its result pick the right reading.
// GNU: returns the text, which may or may not be the buffer.
[[maybe_unused]] const char* fromStrerror(const char* result, const char*) {
    return result;
}
// XSI: returns 0 on success with the text in the buffer.
[[maybe_unused]] const char* fromStrerror(int result, const char* buffer) {
    return result == 0 ? buffer : nullptr;
}

} // namespace

bool systemErrorMessage(int32_t code, std::string& text) {
    text.clear();
    char buffer[512];
    buffer[0] = '\0';
    const char* message = fromStrerror(::strerror_r(code, buffer, sizeof buffer), buffer);
    if (message == nullptr || *message == '\0')
        return false;
    char unknown[64];
    std::snprintf(unknown, sizeof unknown, "Unknown error %d", static_cast<int>(code));
    if (std::strcmp(message, unknown) == 0)
        return false;
    text = message;
    return true;
}

} // namespace qel::platform
