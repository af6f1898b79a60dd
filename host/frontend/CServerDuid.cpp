// host/frontend/CServerDuid.cpp
#include "host/frontend/CServerDuid.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/dhcp_base/CDHCPConfigNames.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <sys/stat.h>

namespace qel::host {

namespace {

// A DUID is 2 bytes of type and at most 128 of identifier (RFC 8415 section 11.1).
constexpr size_t kMaxDuid = 130;
constexpr uint8_t kDuidUuid = 4;

[[noreturn]] void refuse(const std::string& file, const std::string& reason) {
    QEL_THROW_STATIC(CException, "CServerDuid::load",
                     CMessage("Cannot read this server's DHCPv6 DUID from '%1'.") << file,
                     CMessage(reason));
}

// The DUID the file keeps; empty when there is no file.
CHexStore readKept(const std::string& file) {
    struct stat status {};
    // lstat looks at the name itself and does not follow a link, so a symbolic link is refused
    // below as no regular file.
    if (::lstat(file.c_str(), &status) != 0)
        return CHexStore();
    if (!S_ISREG(status.st_mode) || status.st_size > 1024)
        refuse(file, "It is not a small regular file.");
    std::ifstream in(file);
    std::string text;
    // Only the first line counts, which also drops the newline that load writes after the digits.
    std::getline(in, text);
    CHexStore duid;
    try {
        duid = CHexStore(text);
    } catch (CException&) {
        refuse(file, "It does not hold a DUID in hexadecimal.");
    }
    // The shortest DUID accepted is 3 bytes: two of type and one of identifier.
    if (duid.size() < 3 || duid.size() > kMaxDuid)
        refuse(file, "It does not hold a DUID in hexadecimal.");
    return duid;
}

// A DUID-UUID: type 4 and a random (version 4) UUID.
CHexStore makeDuid() {
    unsigned char bytes[18] = {0, kDuidUuid};
    std::random_device random;
    // Steps through offsets 2, 6, 10 and 14, so four random words fill the 16 bytes after the
    // type; the min keeps the copy inside the array.
    for (size_t i = 2; i < sizeof bytes; i += 4) {
        const uint32_t word = random();
        std::memcpy(bytes + i, &word, std::min<size_t>(4, sizeof bytes - i));
    }
    // The high half of the UUID's byte 6 carries the version: 0xAB becomes 0x4B.
    bytes[2 + 6] = static_cast<unsigned char>((bytes[2 + 6] & 0x0F) | 0x40);
    // The top two bits of the UUID's byte 8 carry the variant, binary 10: 0xFF becomes 0xBF and
    // 0x12 becomes 0x92.
    bytes[2 + 8] = static_cast<unsigned char>((bytes[2 + 8] & 0x3F) | 0x80);
    return CHexStore(bytes, sizeof bytes);
}

} // namespace

// Parses the same sources in the same order as load and drops the result; only an exception
// matters to the caller. With a DUID configured, the kept file is not looked at, so a bad one does
// not fail the check.
void CServerDuid::check(CMasterController& controller) {
    const std::string key =
        CDHCPConfigNames::familyKey(CProtocolFamily(6), CDHCPConfigNames::keyServerDuid());
    const std::string configured = controller.config()->getOr(key, "");
    if (!configured.empty()) {
        (void)CHexStore(configured);
        return;
    }
    (void)readKept(controller.storagePath() + "/" + kFile);
}

CHexStore CServerDuid::load(CMasterController& controller) {
    const std::string key =
        CDHCPConfigNames::familyKey(CProtocolFamily(6), CDHCPConfigNames::keyServerDuid());
    const std::string configured = controller.config()->getOr(key, "");
    if (!configured.empty())
        return CHexStore(configured);
    const std::string folder = controller.storagePath();
    const std::string file = folder + "/" + kFile;
    CHexStore duid = readKept(file);
    // A file that holds no DUID has already thrown in readKept, so it is not overwritten with a
    // new identity; an empty result leads on to making one.
    if (!duid.isEmpty()) {
        CControllerReport::log(&controller, CException::Info,
                               CMessage("This server's DHCPv6 DUID is %1, kept in '%2'.")
                                   << duid.string() << file);
        return duid;
    }
    duid = makeDuid();
    // The new DUID is stored before it is returned. If it cannot be kept, the call throws, since a
    // server running on it would come up with a different one at its next start.
    if (const int error =
            platform::replaceFile(file, duid.string() + "\n", platform::FileAccess::Shared))
        QEL_THROW_STATIC(CException, "CServerDuid::load",
                         CMessage("Cannot keep this server's DHCPv6 DUID in '%1'.") << file,
                         CMessage(std::strerror(error)));
    CControllerReport::log(&controller, CException::Info,
                           CMessage("This server's DHCPv6 DUID is %1, made at first start and "
                                    "kept in '%2'.")
                               << duid.string() << file);
    return duid;
}

} // namespace qel::host
