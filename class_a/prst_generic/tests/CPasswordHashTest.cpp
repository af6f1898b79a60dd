// class_a/prst_generic/tests/CPasswordHashTest.cpp
#include "class_a/prst_generic/CPasswordHash.h"

#include <crypt.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace qel;

namespace {

// What libxcrypt itself makes of the password with the stored setting.
std::string libraryHash(const std::string& password, const std::string& setting) {
    // The structure must be zeroed before its first use by crypt_r. Being local, it also keeps
    // calls independent of each other.
    struct crypt_data data = {};
    // A complete stored hash can serve as the setting, because crypt_r takes the scheme, cost and
    // salt from its front. The right password therefore reproduces the whole stored string.
    const char* made = crypt_r(password.c_str(), setting.c_str(), &data);
    // Building a std::string from a null pointer is undefined, so a null result becomes the empty
    // string.
    return made == nullptr ? std::string() : std::string(made);
}

// The last entry is one long password: its literals have no commas between them, so they join.
const char* const kPasswords[] = {
    "secret", "a", "pass word with blanks", "\xc3\xa4\xc3\xb6\xc3\xbc unicode",
    "'; DROP TABLE qel_user_accounts; --", "**********",
    "a very long password that goes on and on well beyond the length of any sensible one, "
    "three hundred characters and more of it so that no limit of the scheme cuts it short "
    "without the test noticing: 0123456789012345678901234567890123456789012345678901234567890"
    "123456789012345678901234567890123456789012345678901234567890123456789"};

TEST(CPasswordHash, MakesSaltedYescryptHashesTheLibraryVerifies) {
    std::set<std::string> made;
    for (const char* password : kPasswords) {
        SCOPED_TRACE(password);
        const std::string stored = CPasswordHash::hash(password);
        EXPECT_EQ(stored.rfind("$y$", 0), 0u) << stored;
        // A very short password such as "a" can turn up in the encoded hash by chance, so only
        // those longer than three characters are searched for.
        if (std::string(password).size() > 3) {
            EXPECT_EQ(stored.find(password), std::string::npos);
        }
        EXPECT_EQ(libraryHash(password, stored), stored);
        EXPECT_TRUE(CPasswordHash::verify(password, stored));
        made.insert(stored);
    }
    // A new salt each time: the same password hashes differently.
    const std::string first = CPasswordHash::hash("secret");
    const std::string second = CPasswordHash::hash("secret");
    EXPECT_NE(first, second);
    EXPECT_TRUE(CPasswordHash::verify("secret", second));
    // The set drops duplicates, so equal counts mean that no two hashes coincided.
    EXPECT_EQ(made.size(), std::size(kPasswords));
}

TEST(CPasswordHash, RefusesWrongPasswordsEmptyOnesAndForeignForms) {
    const std::string stored = CPasswordHash::hash("secret");
    // These differ from "secret" in case, by an added blank, by a lost last letter, or altogether.
    for (const char* wrong : {"Secret", "secret ", "secre", "", "**********"})
        EXPECT_FALSE(CPasswordHash::verify(wrong, stored)) << wrong;
    // The empty password has the empty form, which nothing matches.
    EXPECT_EQ(CPasswordHash::hash(""), "");
    // Even the empty password does not match the empty form, so hash and verify do not round-trip
    // for it.
    EXPECT_FALSE(CPasswordHash::verify("", ""));
    EXPECT_FALSE(CPasswordHash::verify("anything", ""));
    // A stored plain text or a truncated or foreign form never matches.
    for (const std::string& bad : {std::string("secret"), stored.substr(0, stored.size() - 3),
                                   std::string("$y$"), std::string("*0"), std::string("$")})
        EXPECT_FALSE(CPasswordHash::verify("secret", bad)) << bad;
}

} // namespace
