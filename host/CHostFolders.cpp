// host/CHostFolders.cpp
#include "host/CHostFolders.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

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
        std::string why = "Group or others may write ";
        why += folder ? "in" : "to";
        why += " it (mode ";
        why += mode;
        why += "); only its owner may.";
        return why;
    }
    const uid_t self = ::geteuid();
    if (status.st_uid != self && status.st_uid != 0)
        return "It belongs to user " + std::to_string(status.st_uid) + ", neither to user " +
               std::to_string(self) + " that the host runs as nor to root (mode " + mode + ").";
    return std::string();
}

namespace {

bool ownerFit(const struct stat& status) {
    return status.st_uid == 0 || status.st_uid == ::geteuid();
}

// A folder everyone may write in that keeps each entry to its owner (/tmp).
bool sharedSticky(const struct stat& status) {
    return S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0 &&
           (status.st_mode & S_IWOTH) != 0;
}

std::deque<std::string> names(const std::string& path) {
    std::deque<std::string> parts;
    size_t at = 0;
    while (at < path.size()) {
        const size_t slash = path.find('/', at);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > at)
            parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

struct Level {
    int fd;
    std::string path;
    struct stat status;
};

class Levels {
public:
    ~Levels() {
        for (const Level& level : _levels)
            ::close(level.fd);
    }
    std::vector<Level>& operator*() { return _levels; }
    std::vector<Level>* operator->() { return &_levels; }
    void popTo(size_t size) {
        while (_levels.size() > size) {
            ::close(_levels.back().fd);
            _levels.pop_back();
        }
    }
    int release() {
        const int fd = _levels.back().fd;
        _levels.pop_back();
        return fd;
    }

private:
    std::vector<Level> _levels;
};

std::mutex gHeldLock;
std::map<std::string, int>& held() {
    static std::map<std::string, int> folders;
    return folders;
}

} // namespace

CHostFolders::Walked CHostFolders::walk(const std::string& what, const std::string& path) {
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
        if (!cwd)
            refuseSystem("use", what, path, errno);
        absolute = joined(cwd.get(), absolute);
    }
    std::deque<std::string> rest = names(absolute);
    Levels levels;
    const auto push = [&](int fd, const std::string& at) {
        struct stat status {};
        if (::fstat(fd, &status) != 0) {
            const int error = errno;
            ::close(fd);
            refuseSystem("use", what, path, error);
        }
        levels->push_back(Level{fd, at, status});
    };
    const auto root = [&] {
        levels.popTo(0);
        const int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            refuseSystem("use", what, path, errno);
        push(fd, "/");
    };
    root();
    int links = 0;
    while (!rest.empty()) {
        const std::string name = rest.front();
        rest.pop_front();
        if (name == ".")
            continue;
        if (name == "..") {
            levels.popTo(std::max<size_t>(levels->size() - 1, 1));
            continue;
        }
        const Level& top = levels->back();
        if (!S_ISDIR(top.status.st_mode))
            refuseSystem("use", what, path, ENOTDIR);
        // Whoever may write in a folder above may put another folder in the place of the next.
        std::string why = unfit(top.status, true);
        if (!why.empty() && !sharedSticky(top.status))
            refuse("use", what, path, CMessage("Its folder '%1': %2") << top.path << why);
        struct stat entry {};
        if (::fstatat(top.fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            if (error != ENOENT)
                refuseSystem("use", what, path, error);
            Walked walked;
            walked.existing = top.path;
            walked.real = joined(top.path, name);
            for (const std::string& more : rest)
                walked.real += "/" + more;
            walked.missing = true;
            walked.fd = levels.release();
            return walked;
        }
        const std::string at = joined(top.path, name);
        // In a folder everyone may write, only root's and this user's entries stay as they are.
        if (sharedSticky(top.status) && !ownerFit(entry))
            refuse("use", what, path,
                   CMessage("Its folder '%1': It belongs to user %2, neither to user %3 that the "
                            "host runs as nor to root (mode %4).")
                       << at << static_cast<uint64_t>(entry.st_uid)
                       << static_cast<uint64_t>(::geteuid()) << modeText(entry.st_mode));
        if (S_ISLNK(entry.st_mode)) {
            // A link in a fit folder is as its owner made it: its target is walked in turn.
            if (++links > 40)
                refuseSystem("use", what, path, ELOOP);
            std::vector<char> target(PATH_MAX + 1);
            const ssize_t size = ::readlinkat(top.fd, name.c_str(), target.data(), PATH_MAX);
            if (size < 0)
                refuseSystem("use", what, path, errno);
            const std::string text(target.data(), static_cast<size_t>(size));
            std::deque<std::string> parts = names(text);
            rest.insert(rest.begin(), parts.begin(), parts.end());
            if (!text.empty() && text[0] == '/')
                root();
            continue;
        }
        const int fd = ::openat(top.fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            refuseSystem("use", what, path, errno);
        push(fd, at);
        const struct stat& opened = levels->back().status;
        // What was opened is what is checked; an entry swapped since its look-up is refused.
        if (opened.st_dev != entry.st_dev || opened.st_ino != entry.st_ino)
            refuse("use", what, path,
                   CMessage("Another user or process replaced '%1' as it was checked.") << at);
    }
    Walked walked;
    walked.real = levels->back().path;
    walked.existing = walked.real;
    walked.fd = levels.release();
    return walked;
}

std::string CHostFolders::realPath(const std::string& path) {
    try {
        const Walked walked = walk("folder", path);
        ::close(walked.fd);
        return walked.real;
    } catch (const CException&) {
        return path;
    }
}

bool CHostFolders::check(const std::string& what, const std::string& path) {
    const Walked walked = walk(what, path);
    struct stat status {};
    const int fstatResult = ::fstat(walked.fd, &status);
    const int error = errno;
    ::close(walked.fd);
    if (fstatResult != 0)
        refuseSystem("use", what, path, error);
    if (walked.missing) {
        // The host makes a missing folder: where it would make it must take it.
        if (!S_ISDIR(status.st_mode))
            refuseSystem("make", what, path, ENOTDIR);
        if (::access(walked.existing.c_str(), W_OK | X_OK) != 0)
            refuse("make", what, path,
                   CMessage("The folder '%1' above it does not take a new folder. (%2)")
                       << walked.existing << CException::systemErrorText(errno));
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
    if (path.empty())
        return;
    Walked walked = walk(what, path);
    if (!walked.missing) {
        ::close(walked.fd);
        check(what, path);
        hold(what, path);
        return;
    }
    check(what, path);
    // From the nearest folder that exists, each missing part is made in the folder held open
    // above it, so that no name on the way can be swapped meanwhile.
    int at = walked.fd;
    std::string atPath = walked.existing;
    const std::deque<std::string> parts = names(walked.real.substr(walked.existing.size()));
    for (const std::string& part : parts) {
        const std::string partPath = joined(atPath, part);
        const bool made = ::mkdirat(at, part.c_str(), 0700) == 0;
        if (!made && errno != EEXIST) {
            const int error = errno;
            ::close(at);
            refuseSystem("make", what, path, error);
        }
        const int next = ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(at);
        if (next < 0) {
            if (error == ELOOP || error == ENOTDIR)
                refuse("make", what, path,
                       CMessage("Another user or process replaced '%1' as it was made.")
                           << partPath);
            refuseSystem("make", what, path, error);
        }
        at = next;
        atPath = partPath;
        struct stat status {};
        if (::fstat(at, &status) != 0 || !S_ISDIR(status.st_mode) ||
            (made && status.st_uid != ::geteuid())) {
            ::close(at);
            refuse("make", what, path,
                   CMessage("Another user or process replaced '%1' as it was made.") << partPath);
        }
        if (made) {
            ::fchmod(at, 0700);
        } else if (const std::string why = unfit(status, true); !why.empty()) {
            // Made meanwhile by someone else: taken only when it is fit.
            ::close(at);
            refuse("use", what, path, CMessage("Its folder '%1': %2") << partPath << why);
        }
    }
    ::close(at);
    check(what, path);
    hold(what, path);
}

void CHostFolders::checkServerFolder(const std::string& what, const std::string& path,
                                     const std::string& user) {
    const passwd* entry = ::getpwnam(user.c_str());
    if (entry == nullptr)
        refuse("use", what, path,
               CMessage("The database server's user '%1' is no user of this machine.") << user);
    const uid_t owner = entry->pw_uid;
    const Walked walked = walk(what, path);
    struct stat status {};
    const int result = ::fstat(walked.fd, &status);
    const int error = errno;
    ::close(walked.fd);
    if (walked.missing)
        refuseSystem("use", what, path, ENOENT);
    if (result != 0)
        refuseSystem("use", what, path, error);
    const std::string mode = modeText(status.st_mode);
    if (!S_ISDIR(status.st_mode))
        refuse("use", what, path, CMessage("It is not a folder (mode %1).") << mode);
    if (status.st_uid != owner)
        refuse("use", what, path,
               CMessage("It belongs to user %1, not to user '%2' (%3) that the database server "
                        "runs as (mode %4).")
                   << static_cast<uint64_t>(status.st_uid) << user
                   << static_cast<uint64_t>(owner) << mode);
    if ((status.st_mode & 077) != 0)
        refuse("use", what, path,
               CMessage("Group or others may use it (mode %1); only the database server's user "
                        "'%2' may.")
                   << mode << user);
}

void CHostFolders::hold(const std::string& what, const std::string& path) {
    {
        std::lock_guard<std::mutex> guard(gHeldLock);
        if (held().count(path) != 0)
            return;
    }
    const Walked walked = walk(what, path);
    if (walked.missing) {
        ::close(walked.fd);
        refuseSystem("use", what, path, ENOENT);
    }
    std::lock_guard<std::mutex> guard(gHeldLock);
    if (!held().emplace(path, walked.fd).second)
        ::close(walked.fd);
}

void CHostFolders::release(const std::string& path) {
    std::lock_guard<std::mutex> guard(gHeldLock);
    const auto found = held().find(path);
    if (found == held().end())
        return;
    ::close(found->second);
    held().erase(found);
}

namespace {

int openWalked(const std::string& what, const std::string& path,
               const CHostFolders::Walked& walked) {
    struct stat status {};
    if (::fstat(walked.fd, &status) != 0) {
        const int error = errno;
        ::close(walked.fd);
        refuseSystem("use", what, path, error);
    }
    std::string why = S_ISREG(status.st_mode)
                          ? CHostFolders::unfit(status, false)
                          : "It is not a regular file (mode " +
                                CHostFolders::modeText(status.st_mode) + ").";
    if (!why.empty()) {
        ::close(walked.fd);
        refuse("use", what, path, CMessage("%1") << why);
    }
    return walked.fd;
}

} // namespace

int CHostFolders::openFile(const std::string& what, const std::string& path) {
    const Walked walked = walk(what, path);
    if (walked.missing) {
        ::close(walked.fd);
        refuseSystem("use", what, path, ENOENT);
    }
    return openWalked(what, path, walked);
}

bool CHostFolders::checkFile(const std::string& what, const std::string& path) {
    const Walked walked = walk(what, path);
    struct stat status {};
    if (walked.missing || (::fstat(walked.fd, &status) == 0 && !S_ISREG(status.st_mode))) {
        ::close(walked.fd);
        return false;
    }
    ::close(openWalked(what, path, walked));
    return true;
}

void CHostFolders::checkLibrary(const std::string& what, const std::string& path) {
    ::close(openFile(what, path));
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
    {
        std::lock_guard<std::mutex> guard(gHeldLock);
        const auto found = held().find(folder);
        if (found != held().end())
            return ::openat(found->second, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    }
    int at = -1;
    try {
        const Walked walked = walk("folder", folder);
        at = walked.fd;
        if (walked.missing) {
            ::close(at);
            errno = ENOENT;
            return -1;
        }
    } catch (const CException&) {
        // A folder that is not fit is never written in.
        errno = EACCES;
        return -1;
    }
    const int fd = ::openat(at, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    const int error = errno;
    ::close(at);
    errno = error;
    return fd;
}

} // namespace qel::host
