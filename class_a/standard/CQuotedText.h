// class_a/standard/CQuotedText.h
#pragma once
#include <cstddef>
#include <string>

namespace qel {

/// Input as a message quotes it (a record, a command, a configuration line, a file's content):
/// the values of password-bearing keys masked wherever they stand in the text, control bytes
/// written as "\xHH", and no more than kMostBytes bytes of it, with its full length.
class CQuotedText {
public:
    /// The most bytes of a value that a message quotes.
    static constexpr size_t kMostBytes = 200;

    /// The text with the value of every "KEY=" whose KEY is password-bearing (isSecretKey of
    /// the name that ends there) replaced by the mask, up to the next line feed, carriage
    /// return or tab: at a line's start, inside another key's value or after a blank alike.
    static std::string masked(std::string text);
    /// masked for a message's own text, whose quoted values end at their closing "'": a value
    /// ends there too, so that the rest of the message stays.
    static std::string maskedMessage(std::string text);
    /// "'" masked text "'", its control bytes as "\xHH"; a longer text than kMostBytes keeps
    /// its first kMostBytes bytes, then "...' (N bytes)".
    static std::string quoted(const std::string& text);
    /// Whether a key's value is a password or a stored form of one: "pass", "password",
    /// "console_pass", "pass_hash", and any dotted key whose last part is one of them.
    static bool isSecretKey(const std::string& key);
    /// What stands for a masked value.
    static const std::string& mask();
};

} // namespace qel
