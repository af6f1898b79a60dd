// platform/Files.cpp
#include "platform/Files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel::platform {

namespace {

mode_t modeOf(FileAccess access) {
    return access == FileAccess::Private ? 0600 : 0666;
}

int closeKeepingError(int fd, int error) {
    ::close(fd);
    return error;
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

// A rename is durable once the directory that holds the new name is on disk.
int syncDirectory(const std::string& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot sync a directory; the rename itself has happened.
    return error == EINVAL ? 0 : error;
}

std::atomic<unsigned> tempCounter{0};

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

int scanDirectory(const std::string& directory, const std::string& pattern,
                  std::vector<std::string>& names) {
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
        if (::fnmatch(pattern.c_str(), entry->d_name, 0) == 0)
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

int openForWrite(const std::string& path, FileAccess access, bool append, int& fd) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : 0);
    // An existing private file is narrowed before anything is written to it.
    int opened = ::open(path.c_str(), flags, modeOf(access));
    if (opened < 0)
        return errno;
    if (access == FileAccess::Private && ::fchmod(opened, 0600) != 0)
        return closeKeepingError(opened, errno);
    if (!append && ::ftruncate(opened, 0) != 0)
        return closeKeepingError(opened, errno);
    fd = opened;
    return 0;
}

int replaceFile(const std::string& path, const std::string& content, FileAccess access) {
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp =
            path + "." + std::to_string(::getpid()) + "." + std::to_string(tempCounter++) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modeOf(access));
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    int error = writeAll(fd, content);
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
    return syncDirectory(directoryOf(path));
}

} // namespace qel::platform
