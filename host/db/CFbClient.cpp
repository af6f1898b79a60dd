// host/db/CFbClient.cpp
#include "host/db/CFbClient.h"

#include "class_a/standard/CException.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace qel::host {

namespace {

// A folder of this user's own, made when missing; anything else at the path is refused.
int ownFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return EACCES;
    return 0;
}

std::string lockFolderFromEnvironment() {
    if (const char* named = std::getenv("FIREBIRD_LOCK"); named != nullptr && *named != '\0')
        return named;
    std::error_code ignored;
    std::string base = std::filesystem::temp_directory_path(ignored).string();
    if (base.empty())
        base = "/tmp";
    const std::string folder = base + "/firebird-" + std::to_string(::geteuid());
    if (const int error = ownFolder(folder); error != 0)
        QEL_THROW_SYSTEM_STATIC(CException, "CFbClient::CFbClient",
                                CMessage("Cannot prepare the database lock folder '%1'.") << folder,
                                error);
    ::setenv("FIREBIRD_LOCK", folder.c_str(), 1);
    return folder;
}

} // namespace

CFbClient& CFbClient::instance() {
    static CFbClient client;
    return client;
}

const char* CFbClient::attachmentConfig() {
    return "Providers=Engine12";
}

CFbClient::CFbClient() : _lockFolder(lockFolderFromEnvironment()) {
    // The engine runs threads in the client library; it must stay mapped after we unload.
    ::dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    _master = Firebird::fb_get_master_interface();
    _provider = _master->getDispatcher();
    _util = _master->getUtilInterface();
}

} // namespace qel::host
