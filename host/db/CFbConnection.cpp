// host/db/CFbConnection.cpp
#include "host/db/CFbConnection.h"

#include "class_a/extended/CConfig.h"
#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CDatabaseSettings.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/extended/CStoredSecret.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"
#include "host/db/CFbClient.h"

#include <algorithm>

namespace qel::host {

namespace {

// Builds the description of how the system database is reached and turns it into what the client
// library takes, an address and a configuration text. fromConfig reads the settings in a fixed
// order (cache, page size, server, login) and returns before the login when no server is named, so
// the embedded engine needs neither user nor password. A non-empty _server is what makes a
// connection remote, and address and attachmentConfig both branch on it. The password stays
// deciphered in the object until the destructor wipes it.
constexpr size_t kLongestName = 253;

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.';
}

// Dots are let through for an address written with an IPv4 tail. A zone suffix after '%' is
// refused, as that character is not in the set.
bool isV6Character(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') ||
           c == ':' || c == '.';
}

// The limit of five characters keeps the value below 100000, so the sum cannot overflow. "0" and
// "03050" fail on the leading zero, and "70000" passes the digit loop but fails the range at the
// end.
bool validPort(const std::string& text) {
    if (text.empty() || text.size() > 5 || text.front() == '0')
        return false;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value >= 1 && value <= 65535;
}

} // namespace

// Copies of a connection hold the password too; each one wipes its own when it goes.
CFbConnection::~CFbConnection() {
    qel_text::wipe(_password);
}

// Splits at the first slash: "db1/3050" gives host "db1" and port "3050". "db1/" fails on the
// empty port, and "db1/1/2" because "1/2" is not all digits.
bool CFbConnection::validServer(const std::string& hostname) {
    const size_t slash = hostname.find('/');
    const std::string host = hostname.substr(0, slash);
    if (slash != std::string::npos && !validPort(hostname.substr(slash + 1)))
        return false;
    if (host.empty() || host.size() > kLongestName)
        return false;
    if (host.front() == '[') {
        // Four characters is the shortest bracketed address, "[::]".
        if (host.size() < 4 || host.back() != ']')
            return false;
        for (size_t i = 1; i + 1 < host.size(); ++i)
            if (!isV6Character(host[i]))
                return false;
        // Hexadecimal digits alone, as in "[abc]", pass the loop but are no IPv6 address, so a
        // colon is required.
        return host.find(':') != std::string::npos;
    }
    if (host.front() == '-' || host.front() == '.')
        return false;
    // A colon is not a name character, so an IPv6 address without brackets is refused; address()
    // puts a colon between server and file, and the two would run together.
    for (const char c : host)
        if (!isNameCharacter(c))
            return false;
    return true;
}

CFbConnection CFbConnection::fromConfig(CMasterController& controller) {
    CFbConnection connection;
    controller.beforeConfigRead();
    try {
        connection._cacheBuffers = static_cast<int>(controller.config()->number(
            CConfigNames::keySystemDbCacheBuffers(), 0, CDatabaseSettings::kLeastCacheBuffers,
            CDatabaseSettings::kMostCacheBuffers));
    } catch (CException& e) {
        // The database plug-in's setting: its log names the plug-in as the module.
        e.setModule(QEL_MODULE);
        // The bare throw passes on the same exception object, with the module set above.
        throw;
    }
    controller.beforeConfigRead();
    const std::string pageSize = controller.config()->getOr(CConfigNames::keySystemDbPageSize(), "");
    if (!pageSize.empty()) {
        if (!CDatabaseSettings::isPageSize(pageSize))
            QEL_THROW_STATIC(CException, "CFbConnection::fromConfig",
                             CMessage("Cannot read setting '%1'.")
                                 << CConfigNames::keySystemDbPageSize(),
                             CMessage("Value '%1' is not 8192 or 16384.") << pageSize);
        // The number conversion cannot fail here, since isPageSize has accepted the text.
        connection._pageSize = std::stoi(pageSize);
    }
    controller.beforeConfigRead();
    const std::string hostname = controller.config()->getOr(CConfigNames::keySystemDbHostname(), "");
    if (hostname.empty())
        return connection;
    if (!validServer(hostname))
        QEL_THROW_STATIC(CException, "CFbConnection::fromConfig",
                         CMessage("Cannot read setting '%1'.")
                             << CConfigNames::keySystemDbHostname(),
                         CMessage("Value '%1' is not a host name or address with an optional "
                                  "'/port' from 1 to 65535.")
                             << hostname);
    // Set only after the check, because a non-empty _server makes remote() true.
    connection._server = hostname;
    controller.beforeConfigRead();
    connection._user = controller.config()->getOr(CConfigNames::keySystemDbUser(), "");
    if (connection._user.empty() || connection._user.find('\0') != std::string::npos)
        QEL_THROW_STATIC(CException, "CFbConnection::fromConfig",
                         CMessage("Cannot open the database on server '%1'.") << hostname,
                         CMessage("No user is set in '%1'.") << CConfigNames::keySystemDbUser());
    controller.beforeConfigRead();
    // The stored text is tested before it is deciphered, so that a missing password is named as
    // such and not as one that cannot be read.
    if (controller.config()->getOr(CConfigNames::keySystemDbPassword(), "").empty())
        QEL_THROW_STATIC(CException, "CFbConnection::fromConfig",
                         CMessage("Cannot open the database on server '%1'.") << hostname,
                         CMessage("No password is set in '%1'.")
                             << CConfigNames::keySystemDbPassword());
    // A key file made at this start cannot decipher what the missing one encrypted.
    if (!controller.madeKeyFile().empty())
        controller.refuseMadeKeyFile(std::string("'") + CConfigNames::keySystemDbPassword() +
                                     "'");
    try {
        connection._password =
            CStoredSecret::decipher(controller, CConfigNames::keySystemDbPassword());
    } catch (CException& e) {
        // A password in clear, or one of another key file.
        QEL_THROW_STATIC(CException, "CFbConnection::fromConfig",
                         CMessage("Cannot read setting '%1'.")
                             << CConfigNames::keySystemDbPassword(),
                         CMessage("%1") << e.text());
    }
    // An empty password may also have been stored encrypted, which shows only after deciphering.
    if (connection._password.empty())
        QEL_THROW_STATIC(CException, "CFbConnection::fromConfig",
                         CMessage("Cannot open the database on server '%1'.") << hostname,
                         CMessage("No password is set in '%1'.")
                             << CConfigNames::keySystemDbPassword());
    return connection;
}

std::string CFbConnection::address(const std::string& file) const {
    return remote() ? _server + ":" + file : file;
}

std::string CFbConnection::attachmentConfig() const {
    if (remote())
        return "Providers=Remote\nWireCrypt=Required\nAuthClient=Srp256, Srp";
    // 0 means that no cache size is set. Otherwise the threshold is at least twice the cache:
    // 200000 pages give 400000, while a small cache keeps kFileCacheThreshold.
    if (_cacheBuffers == 0)
        return CFbClient::attachmentConfig();
    // Pages not yet cached are still read through the system's file cache.
    return "Providers=Engine12\nDefaultDbCachePages=" + std::to_string(_cacheBuffers) +
           "\nFileSystemCacheThreshold=" +
           std::to_string(std::max(2 * _cacheBuffers, CFbClient::kFileCacheThreshold));
}

} // namespace qel::host
