// host/tests/CHostPasswordTest.cpp
// Which passwords the console password check refuses as the same key as a shorter one, with
// OpenSSL's Blowfish key schedule as the oracle: a password is refused exactly when one of its
// prefixes makes the same schedule, for the shortest such prefix, told as a repetition when the
// prefix repeated whole is the password.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "class_a/security/CBlowfish.h"
#include "class_a/standard/CException.h"
#include "host/CHostPassword.h"

#include <gtest/gtest.h>

#include <openssl/blowfish.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using qel::host::CHostPassword;

bool sameSchedule(const std::string& a, const std::string& b) {
    BF_KEY first;
    BF_KEY second;
    BF_set_key(&first, static_cast<int>(a.size()), reinterpret_cast<const unsigned char*>(a.data()));
    BF_set_key(&second, static_cast<int>(b.size()), reinterpret_cast<const unsigned char*>(b.data()));
    return std::memcmp(&first, &second, sizeof first) == 0;
}

/// The reason the check should give: none when no shorter prefix makes the same schedule.
std::string expectedReason(const std::string& password) {
    for (size_t shorter = 1; shorter < password.size(); ++shorter) {
        if (!sameSchedule(password, password.substr(0, shorter)))
            continue;
        const std::string bytes = std::to_string(shorter);
        if (password.size() % shorter == 0)
            return "The password repeats its first " + bytes + " bytes " +
                   std::to_string(password.size() / shorter) +
                   " times: the console's cipher repeats its key, so those " + bytes +
                   " bytes alone would log in as well.";
        return "The console's cipher repeats its key over 72 bytes, and the first " + bytes +
               " bytes of the password, repeated so, give the same 72 bytes: they alone would "
               "log in as well.";
    }
    return "";
}

std::string reasonOf(const std::string& password) {
    try {
        CHostPassword::check(password);
    } catch (qel::CException& e) {
        EXPECT_EQ(e.message().text(), "Cannot make the console password.");
        return e.reason().text();
    }
    return "";
}

/// A small deterministic source of letters and lengths.
class Draws {
public:
    size_t next(size_t bound) {
        _state = _state * 1103515245u + 12345u;
        return (_state >> 16) % bound;
    }
    char letter(size_t letters) { return static_cast<char>('a' + next(letters)); }

private:
    uint32_t _state = 12345;
};

std::string repeated(const std::string& text, size_t size) {
    std::string out;
    for (size_t i = 0; i < size; ++i)
        out += text[i % text.size()];
    return out;
}

// Every length the cipher takes, each a text of two letters (so that shorter periods come by
// chance too) repeated from prefixes of several lengths; and passwords longer than half the
// schedule whose prefix of a length that does not divide theirs, repeated, is made to agree
// with them over the schedule's bytes without repeating whole (letters copied along the
// schedule). Both kinds are refused, and passwords are taken, among the cases.
TEST(CHostPasswordCheck, RefusesExactlyThePasswordsAShorterPrefixUnlocks) {
    static_assert(qel::CBlowfish::kScheduleBytes == (BF_ROUNDS + 2) * 4);
    const size_t maxSize = qel::CBlowfish::kMaxKeyLength;
    const size_t schedule = qel::CBlowfish::kScheduleBytes;
    Draws draws;
    std::string letters;
    for (size_t i = 0; i < maxSize; ++i)
        letters += draws.letter(2);
    std::vector<std::string> passwords;
    for (size_t size = 1; size <= maxSize; ++size)
        for (size_t base : {size_t(1), size_t(2), size_t(3), size / 2 + 1, size,
                            1 + draws.next(size)})
            passwords.push_back(repeated(letters.substr(0, std::min(base, size)), size));
    for (int n = 0; n < 40; ++n) {
        const size_t size = schedule / 2 + 1 + draws.next(maxSize - schedule / 2);
        const size_t shorter = schedule - size + 1 + draws.next(2 * size - schedule - 1);
        std::string prefix;
        for (size_t i = 0; i < shorter; ++i)
            prefix += draws.letter(26);
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t i = size; i < schedule; ++i) {
                char& later = prefix[i % shorter];
                changed = changed || later != prefix[(i - size) % shorter];
                later = prefix[(i - size) % shorter];
            }
        }
        passwords.push_back(repeated(prefix, size));
    }
    std::map<std::string, int> kinds;
    for (const std::string& password : passwords) {
        const std::string expected = expectedReason(password);
        EXPECT_EQ(reasonOf(password), expected) << '"' << password << '"';
        ++kinds[expected.substr(0, 20)];
    }
    EXPECT_EQ(kinds.size(), 3u);
    for (const auto& [kind, count] : kinds)
        EXPECT_GE(count, 10) << '"' << kind << '"';
}

} // namespace
