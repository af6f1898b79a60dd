// platform/tests/SystemErrorTest.cpp
#include "platform/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>

using qel::platform::systemErrorMessage;

// Pairs error codes with the texts systemErrorMessage must give. They hold in the C locale, which
// a program keeps until it calls setlocale.
struct KnownCode {
    int32_t code;
    const char* text;
};

// glibc's texts.
const KnownCode kKnown[] = {
    {ENOENT, "No such file or directory"},
    {EACCES, "Permission denied"},
    {EEXIST, "File exists"},
    {ETIMEDOUT, "Connection timed out"},
};

TEST(SystemErrorMessage, GivesTheLibraryText) {
    for (const auto& c : kKnown) {
        std::string text;
        EXPECT_TRUE(systemErrorMessage(c.code, text)) << c.code;
        EXPECT_EQ(text, c.text) << c.code;
    }
}

TEST(SystemErrorMessage, CodesWithoutTextGiveFalseAndAnEmptyText) {
    for (int32_t code : {-1, -1073741819, 9999, 0x7FFFFFFF}) {
        // Filled beforehand to prove that a failing call clears the caller's string. glibc's
        // strerror would answer "Unknown error 9999" for such a code, which must not pass as a
        // text.
        std::string text = "stale";
        EXPECT_FALSE(systemErrorMessage(code, text)) << code;
        EXPECT_EQ(text, "") << code;
    }
}
