// host/CHostFolders.cpp
#include "host/CHostFolders.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace qel::host {

namespace {

[[noreturn]] void refuse(const char* verb, const std::string& what, const std::string& path,
                         const CMessage& reason) {
    QEL_THROW_STATIC(CException, "CHostFolders::check",
                     CMessage("Cannot %1 the %2 '%3'.") << verb << what << path, reason);
}

[[noreturn]] void refuseSystem(const char* verb, const std::string& what, const std::string& path,
                               int error) {
    QEL_THROW_SYSTEM_STATIC(CException, "CHostFolders::check",
                            CMessage("Cannot %1 the %2 '%3'.") << verb << what << path, error);
}

} // namespace

std::string CHostFolders::modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string CHostFolders::folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    const size_t end = path.find_last_not_of('/', slash);
    return end == std::string::npos ? std::string("/") : path.substr(0, end + 1);
}

std::string CHostFolders::unfit(const struct stat& status, bool folder) {
    const std::string mode = modeText(status.st_mode);
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        // Appended in place: g++ 12 takes the sum of temporaries for an access out of bounds.
        std::string text = "Group or others may write ";
        text.append(folder ? "in" : "to").append(" it (mode ").append(mode);
        return text.append("); only its owner may.");
    }
    const uid_t self = ::geteuid();
    if (status.st_uid != self && status.st_uid != 0)
        return "It belongs to user " + std::to_string(status.st_uid) + ", neither to user " +
               std::to_string(self) + " that the host runs as nor to root (mode " + mode + ").";
    return std::string();
}

bool CHostFolders::check(const std::string& what, const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        const int error = errno;
        if (error != ENOENT)
            refuseSystem("use", what, path, error);
        // The host makes a missing folder: where it would make it must take it.
        std::string above = path;
        for (;;) {
            const std::string next = folderOf(above);
            if (next == above)
                refuseSystem("make", what, path, ENOENT);
            above = next;
            if (::stat(above.c_str(), &status) == 0)
                break;
            if (errno != ENOENT)
                refuseSystem("make", what, path, errno);
        }
        if (!S_ISDIR(status.st_mode))
            refuseSystem("make", what, path, ENOTDIR);
        if (::access(above.c_str(), W_OK | X_OK) != 0)
            refuse("make", what, path,
                   CMessage("The folder '%1' above it does not take a new folder. (%2)")
                       << above << CException::systemErrorText(errno));
        return false;
    }
    if (!S_ISDIR(status.st_mode))
        refuse("use", what, path,
               CMessage("It is not a folder (mode %1).") << modeText(status.st_mode));
    const std::string why = unfit(status, true);
    if (!why.empty())
        refuse("use", what, path, CMessage("%1") << why);
    return true;
}

void CHostFolders::make(const std::string& what, const std::string& path) {
    if (path.empty() || check(what, path))
        return;
    size_t end = path.find_first_not_of('/');
    while (end != std::string::npos) {
        end = path.find('/', end);
        const std::string part = path.substr(0, end);
        if (::mkdir(part.c_str(), 0700) == 0) {
            // What was just made is this user's; a part that another made meanwhile is not
            // taken for it.
            struct stat status {};
            if (::lstat(part.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
                status.st_uid != ::geteuid())
                refuse("make", what, path,
                       CMessage("Another user or process replaced '%1' as it was made.") << part);
            ::chmod(part.c_str(), 0700);
        } else if (const int error = errno; error != EEXIST) {
            refuseSystem("make", what, path, error);
        } else if (end == std::string::npos) {
            // Made meanwhile by someone else: taken only when it is fit.
            check(what, path);
        } else {
            struct stat status {};
            if (::stat(part.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
                refuseSystem("make", what, path, ENOTDIR);
        }
        if (end != std::string::npos)
            end = path.find_first_not_of('/', end);
    }
}

void CHostFolders::checkLibrary(const std::string& what, const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        refuseSystem("use", what, path, errno);
    if (!S_ISREG(status.st_mode))
        refuse("use", what, path,
               CMessage("It is not a regular file (mode %1).") << modeText(status.st_mode));
    std::string why = unfit(status, false);
    if (why.empty()) {
        // Whoever may write in the library's own folder may put another library in its place.
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
        const std::string folder = folderOf(real ? std::string(real.get()) : path);
        struct stat above {};
        if (::stat(folder.c_str(), &above) == 0) {
            why = unfit(above, true);
            if (!why.empty())
                why = "Its folder '" + folder + "': " + why;
        }
    }
    if (!why.empty())
        refuse("use", what, path, CMessage("%1") << why);
}

bool CHostFolders::checkEntry(const std::string& what, const std::string& path, bool folderAllowed,
                              bool anyKind) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        const int error = errno;
        // A folder above that is missing or no folder is the folder check's to name.
        if (error == ENOENT || error == ENOTDIR)
            return false;
        refuseSystem("use", what, path, error);
    }
    if (S_ISLNK(status.st_mode))
        refuse("use", what, path,
               CMessage("It is a symbolic link, and the host follows no link in its folders."));
    if (!S_ISREG(status.st_mode) && !(folderAllowed && S_ISDIR(status.st_mode)) && !anyKind)
        refuse("use", what, path,
               CMessage("It is not a regular file (mode %1).") << modeText(status.st_mode));
    return true;
}

int CHostFolders::open(const std::string& path, int flags, mode_t mode) {
    const std::string folder = folderOf(path);
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        errno = EISDIR;
        return -1;
    }
    const int at = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at < 0)
        return -1;
    const int fd = ::openat(at, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    const int error = errno;
    ::close(at);
    errno = error;
    return fd;
}

} // namespace qel::host
