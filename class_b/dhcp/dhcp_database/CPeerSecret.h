// class_b/dhcp/dhcp_database/CPeerSecret.h
#pragma once
#include <string>

namespace qel {

class CMasterController;

/// Keeps a peer's console password encrypted at rest: Blowfish (CBC) under the key of the
/// framework's key file (created with mode 0600 when missing), a random first block so that
/// equal passwords store differently, written as "enc:" and lower-case hex.
class CPeerSecret {
public:
    /// "" stays "".
    static std::string encrypt(CMasterController* controller, const std::string& password);
    /// A stored text without the "enc:" prefix is taken as it stands; a damaged one throws.
    static std::string decrypt(CMasterController* controller, const std::string& stored);
    static bool isEncrypted(const std::string& stored);
};

} // namespace qel
