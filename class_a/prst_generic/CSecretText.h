// class_a/prst_generic/CSecretText.h
#pragma once
#include <string>

namespace qel {

/// A record or command text as a message may quote it: the value of every password-bearing key
/// ("pass", "console_pass", "pass_hash", "password") shown as the password mask wherever it
/// stands (CQuotedText::masked), whichever line ends or tabs separate its pairs.
class CSecretText {
public:
    static std::string masked(std::string text);
    /// Whether a key's value is a password or a stored form of one.
    static bool isSecretKey(const std::string& key);
};

} // namespace qel
