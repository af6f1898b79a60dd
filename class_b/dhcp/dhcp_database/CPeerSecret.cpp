// class_b/dhcp/dhcp_database/CPeerSecret.cpp
#include "class_b/dhcp/dhcp_database/CPeerSecret.h"

#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/security/CBlowfish.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CStringMap.h"

#include <sys/random.h>

#include <mutex>
#include <vector>

namespace qel {

namespace {

const std::string kPrefix = "enc:";

// Only encrypting makes a missing key file: a new key would not read what is stored.
void keyed(CMasterController* controller, qel::CBlowfish& cipher, bool create) {
    using qel::CConfigNames;
    if (controller == nullptr)
        QEL_THROW_STATIC(qel::CException, "CPeerSecret::keyed",
                         qel::CMessage("Cannot use the peer password key."),
                         qel::CMessage("No host controller."));
    const std::string file = controller->config()->getOr(CConfigNames::keyRconsolePrivateKeyFile(),
                                                         CConfigNames::defaultPrivateKeyFile());
    const std::string folder = controller->storagePath();
    const std::string directory =
        controller->config()->getOr(CConfigNames::keyRconsolePrivateKeyPath(), folder);
    // A key file being created is not whole yet: threads that make and read it take turns.
    static std::mutex keyFileLock;
    const std::lock_guard<std::mutex> guard(keyFileLock);
    if (create)
        cipher.create_key_file(directory, file);
    cipher.init_from_file(directory, file, qel::CBlowfish::kKeyFileSize);
}

void wipe(std::vector<unsigned char>& bytes) {
    volatile unsigned char* p = bytes.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        p[i] = 0;
}

[[noreturn]] void damaged() {
    QEL_THROW_STATIC(qel::CException, "CPeerSecret::decrypt",
                     qel::CMessage("Cannot read a stored peer password."),
                     qel::CMessage("The stored value is damaged."));
}

} // namespace

bool CPeerSecret::isEncrypted(const std::string& stored) {
    return stored.compare(0, kPrefix.size(), kPrefix) == 0;
}

std::string CPeerSecret::encrypt(CMasterController* controller, const std::string& password) {
    if (password.empty())
        return std::string();
    qel::CBlowfish cipher;
    keyed(controller, cipher, true);
    const size_t text = password.size() + 1; // one zero byte at least
    std::vector<unsigned char> bytes(8 + (text + 7) / 8 * 8, 0);
    size_t done = 0;
    while (done < 8) {
        const ssize_t n = ::getrandom(bytes.data() + done, 8 - done, 0);
        if (n < 0)
            QEL_THROW_SYSTEM_STATIC(qel::CException, "CPeerSecret::encrypt",
                                    qel::CMessage("Cannot encrypt a peer password."), errno);
        done += static_cast<size_t>(n);
    }
    std::copy(password.begin(), password.end(), bytes.begin() + 8);
    cipher.encrypt(bytes.data(), bytes.size(), qel::CBlowfish::CBC);
    static const char digits[] = "0123456789abcdef";
    std::string out = kPrefix;
    for (const unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string CPeerSecret::decrypt(CMasterController* controller, const std::string& stored) {
    if (!isEncrypted(stored))
        return stored;
    const std::string hex = stored.substr(kPrefix.size());
    if (hex.size() < 32 || hex.size() % 16 != 0)
        damaged();
    std::vector<unsigned char> bytes(hex.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int value = 0;
        for (const char c : {hex[2 * i], hex[2 * i + 1]}) {
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0)
                damaged();
            value = value * 16 + digit;
        }
        bytes[i] = static_cast<unsigned char>(value);
    }
    qel::CBlowfish cipher;
    keyed(controller, cipher, false);
    cipher.decrypt(bytes.data(), bytes.size(), qel::CBlowfish::CBC);
    size_t end = 8;
    while (end < bytes.size() && bytes[end] != 0)
        ++end;
    if (end == bytes.size()) {
        wipe(bytes);
        damaged();
    }
    std::string password(bytes.begin() + 8, bytes.begin() + static_cast<std::ptrdiff_t>(end));
    wipe(bytes);
    return password;
}

} // namespace qel
