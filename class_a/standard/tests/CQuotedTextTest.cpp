// class_a/standard/tests/CQuotedTextTest.cpp
#include "class_a/standard/CQuotedText.h"

#include <gtest/gtest.h>

#include <string>

using qel::CQuotedText;

namespace {

struct QuoteCase {
    const char* name;
    std::string text;
    std::string quoted;
};

TEST(CQuotedText, QuotesInputMaskedEscapedAndCut) {
    const std::string m = "**********";
    const QuoteCase cases[] = {
        {"plain", "abc", "'abc'"},
        {"empty", "", "''"},
        {"control bytes", "4\r\rsync\x01\x7F", "'4\\x0D\\x0Dsync\\x01\\x7F'"},
        {"a password after carriage returns", "4\r\rsync_user_account\rname=u\rpass=tiger!\r",
         "'4\\x0D\\x0Dsync_user_account\\x0Dname=u\\x0Dpass=" + m + "\\x0D'"},
        {"a password inside another value", "description=see pass=tiger!",
         "'description=see pass=" + m + "'"},
        {"a stored console password", "rconsole.port=1\rrconsole.password=00-11-22",
         "'rconsole.port=1\\x0Drconsole.password=" + m + "'"},
        {"200 bytes", std::string(200, '7'), "'" + std::string(200, '7') + "'"},
        {"201 bytes", std::string(201, '7'), "'" + std::string(200, '7') + "...' (201 bytes)"},
        {"1 MiB", std::string(1 << 20, '7'),
         "'" + std::string(200, '7') + "...' (1048576 bytes)"},
        {"a password past the cut", std::string(195, 'x') + "\npass=" + std::string(300, 's'),
         "'" + std::string(195, 'x') + "\\x0Apass...' (501 bytes)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CQuotedText::quoted(c.text), c.quoted) << c.name;
}

TEST(CQuotedText, MasksAMessagesValuesUpToTheirClosingQuote) {
    EXPECT_EQ(CQuotedText::maskedMessage("Cannot apply a record of class 'x pass=tiger!'. (No.)"),
              "Cannot apply a record of class 'x pass=**********'. (No.)");
    EXPECT_EQ(CQuotedText::maskedMessage("Bad 'a\npass=b\nc'"), "Bad 'a\npass=**********\nc'");
}

TEST(CQuotedText, KnowsThePasswordBearingKeys) {
    for (const char* key : {"pass", "password", "console_pass", "pass_hash", "rconsole.password",
                            "system.db.password"})
        EXPECT_TRUE(CQuotedText::isSecretKey(key)) << key;
    for (const char* key : {"passx", "xpass", "bypass", "rconsole.port", "name", ""})
        EXPECT_FALSE(CQuotedText::isSecretKey(key)) << key;
}

} // namespace
