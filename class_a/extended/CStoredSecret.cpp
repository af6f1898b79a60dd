// class_a/extended/CStoredSecret.cpp
#include "class_a/extended/CStoredSecret.h"

#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/security/CBlowfish.h"
#include "class_a/standard/CHexStore.h"

namespace qel {

std::string CStoredSecret::decipher(CMasterController& controller, const std::string& key) {
    CBlowfish cipher;
    controller.beforeConfigRead();
    const std::string file = controller.config()->getOr(CConfigNames::keyRconsolePrivateKeyFile(),
                                                        CConfigNames::defaultPrivateKeyFile());
    controller.beforeConfigRead();
    const std::string fallback = controller.storagePath();
    const std::string directory =
        controller.config()->getOr(CConfigNames::keyRconsolePrivateKeyPath(), fallback);
    cipher.init_from_file(directory, file, CBlowfish::kKeyFileSize);
    controller.beforeConfigRead();
    const std::string stored = controller.config()->getOr(key, "");
    if (stored.empty())
        return std::string();
    std::string secret;
    cipher.decrypt_string(CHexStore(stored, "-"), secret);
    // Moved out, not copied: the caller's is the only clear copy, for it to wipe.
    return secret;
}

} // namespace qel
