// class_a/prst_generic/CPasswordHash.h
#pragma once
#include <string>

namespace qel {

/// The protected form of a user password: a salted yescrypt hash made by libxcrypt, never the
/// password itself. The empty password has the empty form, which no password matches, so an
/// account without a password never logs in.
class CPasswordHash {
public:
    /// A new salted hash of the password; the empty text for the empty password. Throws when
    /// the library makes no hash.
    static std::string hash(const std::string& password);
    /// True when the password hashes, with the stored form's salt, to the stored form; false
    /// for an empty password or stored form and for a form the library does not know.
    static bool verify(const std::string& password, const std::string& stored);
    /// The prefix of the forms made here ("$y$").
    static const std::string& scheme();
};

} // namespace qel
