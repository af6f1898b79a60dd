// platform/Files.cpp
#include "platform/Files.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel::platform {

namespace {

mode_t modeOf(FileAccess access) {
    return access == FileAccess::Private ? 0600 : 0666;
}

int writeAll(int fd, const std::string& content) {
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

std::string directoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::atomic<unsigned> tempCounter{0};

// Writes the content to a new file beside the path and renames it over the path. The new file
// is created with the mode; with a status given, it takes that file's owner, group (where the
// process may set them) and permission bits before anyone can see it under the path.
int replaceWith(const std::string& path, const std::string& content, mode_t mode,
                const struct stat* keep) {
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp =
            path + "." + std::to_string(::getpid()) + "." + std::to_string(tempCounter++) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    int error = writeAll(fd, content);
    if (error == 0 && keep != nullptr) {
        // Without the right to give the file away, the group alone may still be ours to keep.
        if (::fchown(fd, keep->st_uid, keep->st_gid) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), keep->st_gid);
        // After the owner, which clears set-id bits.
        if (::fchmod(fd, keep->st_mode & 0777) != 0)
            error = errno;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return error;
    }
    return syncPath(directoryOf(path));
}

} // namespace

int fileStatus(const std::string& path, bool& isDirectory) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    isDirectory = S_ISDIR(st.st_mode);
    return 0;
}

int removeFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int removeDirectory(const std::string& path) {
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

int scanDirectory(const std::string& directory, std::vector<std::string>& names) {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr)
        return errno;
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return error;
}

int renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    int error = errno;
    // Kernels without renameat2 say ENOSYS, file systems without the flag EINVAL.
    if (error == ENOSYS || error == EINVAL)
        return renameNoReplaceByLink(from, to);
    return error;
}

int renameNoReplaceByLink(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    if (::unlink(from.c_str()) != 0) {
        int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    return 0;
}

int replaceFile(const std::string& path, const std::string& content, FileAccess access) {
    return replaceWith(path, content, modeOf(access), nullptr);
}

int replaceExistingFile(const std::string& path, const std::string& content) {
    const std::string target = resolvedPath(path);
    struct stat status;
    if (::stat(target.c_str(), &status) != 0)
        return errno;
    if (!S_ISREG(status.st_mode))
        return EINVAL;
    // Private until it has the old file's permissions, so that it is never more widely readable.
    return replaceWith(target, content, 0600, &status);
}

std::string resolvedPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

namespace {

// The resolved path; for a path that does not exist, its resolved folder and its name.
std::string resolvedOrParent(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return resolvedOrParent(".") + "/" + path;
    if (slash == 0)
        return path;
    return resolvedOrParent(path.substr(0, slash)) + path.substr(slash);
}

} // namespace

bool liesInside(const std::string& folder, const std::string& path) {
    const std::string base = resolvedPath(folder);
    const std::string target = resolvedOrParent(path);
    if (target == base)
        return true;
    const std::string prefix = !base.empty() && base.back() == '/' ? base : base + "/";
    return target.compare(0, prefix.size(), prefix) == 0;
}

int readRegularFile(const std::string& path, std::string& content, size_t maxBytes) {
    // Without O_NONBLOCK the open of a FIFO would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat status;
    int error = ::fstat(fd, &status) != 0   ? errno
                : S_ISDIR(status.st_mode)   ? EISDIR
                : !S_ISREG(status.st_mode)  ? EINVAL
                : static_cast<uint64_t>(status.st_size) > maxBytes ? EFBIG
                                                                    : 0;
    std::string read;
    char buffer[65536];
    while (error == 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        else if (n == 0)
            break;
        else if (read.size() + static_cast<size_t>(n) > maxBytes)
            error = EFBIG; // it grew while being read
        else
            read.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (error == 0)
        content.swap(read);
    return error;
}

int syncPath(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot sync a directory; what was asked of it has happened.
    return error == EINVAL ? 0 : error;
}

} // namespace qel::platform
