// class_a/prst_generic/tests/CSecretTextTest.cpp
#include "class_a/prst_generic/CSecretText.h"

#include <gtest/gtest.h>

#include <string>

using qel::CSecretText;

namespace {

struct MaskCase {
    const char* name;
    std::string text;
    std::string masked;
};

TEST(CSecretText, MasksThePasswordBearingKeysWhateverEndsTheLines) {
    const std::string m = "**********";
    const MaskCase cases[] = {
        {"line feeds", "name=u\npass=Secret-1\nx=1\n", "name=u\npass=" + m + "\nx=1\n"},
        {"carriage returns", "name=u\rpass=Secret-1\rx=1", "name=u\rpass=" + m + "\rx=1"},
        {"both", "pass=Secret-1\r\nx=1\r\n", "pass=" + m + "\r\nx=1\r\n"},
        {"tabs", "code=nak\tconsole_pass=enc:0011\tpass_hash=$y$x", "code=nak\tconsole_pass=" + m +
                                                                      "\tpass_hash=" + m},
        {"at the end, empty", "x=1\npass=", "x=1\npass=" + m},
        {"other keys", "passx=1\nxpass=2\npass\nbypass=3", "passx=1\nxpass=2\npass\nbypass=3"},
        {"inside another key's value", "name=pass=3\ndescription=x pass=4\tx=1",
         "name=pass=" + m + "\ndescription=x pass=" + m + "\tx=1"},
        {"a dotted key", "a=1\rrconsole.password=00-11\rb=2", "a=1\rrconsole.password=" + m + "\rb=2"},
        {"several", "pass=a\npass=b", "pass=" + m + "\npass=" + m},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSecretText::masked(c.text), c.masked) << c.name;
}

} // namespace
