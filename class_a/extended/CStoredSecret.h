// class_a/extended/CStoredSecret.h
#pragma once
#include <string>

namespace qel {

class CMasterController;

/// A secret that the configuration holds encrypted under the host's key file (as the password
/// tool writes it): the key file is named by "rconsole.private_key.file" in
/// "rconsole.private_key.path" (the storage folder when unset).
class CStoredSecret {
public:
    CStoredSecret() = delete;

    /// The key's value deciphered; empty when the key is unset or empty. Throws when the key
    /// file cannot be read or the value does not decipher. Never log it; the caller wipes it
    /// (qel_text::wipe) once done.
    static std::string decipher(CMasterController& controller, const std::string& key);
};

} // namespace qel
