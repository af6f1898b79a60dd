// platform/Files.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// File-system calls with the behaviour the framework expects. Every function returns 0 on
// success or the errno of the call that failed.
namespace qel::platform {

/// Who may read a file the framework creates: private files (secrets) get mode 0600.
enum class FileAccess { Shared, Private };

/// Status of a path, symbolic links followed.
int fileStatus(const std::string& path, bool& isDirectory);
int removeFile(const std::string& path);
int removeDirectory(const std::string& path);

/// Appends every name in a directory in the order of the scan, "." and ".." included; callers
/// filter with the framework's one wildcard matcher (qel_text::wildcardMatch).
int scanDirectory(const std::string& directory, std::vector<std::string>& names);

/// Renames a file unless the target exists: EEXIST then, and neither file changes.
/// Uses renameat2(RENAME_NOREPLACE) and falls back to renameNoReplaceByLink where the file
/// system does not support it.
int renameNoReplace(const std::string& from, const std::string& to);
/// The same by link(2) and unlink(2); the link fails atomically when the target exists.
int renameNoReplaceByLink(const std::string& from, const std::string& to);

/// Replaces a file's content atomically: the content goes to a new file in the same directory,
/// is flushed to disk and is renamed over the path; readers see the old or the new content.
int replaceFile(const std::string& path, const std::string& content, FileAccess access);
/// The same for an existing regular file, symbolic links followed (the links stay): the new
/// file keeps the old one's permission bits and, where the process may set them, its owner and
/// group. EINVAL for anything but a regular file.
int replaceExistingFile(const std::string& path, const std::string& content);

/// The absolute path with symbolic links, "." and ".." resolved, so that one file has one
/// name; the path as given when it cannot be resolved (nothing there, no access).
std::string resolvedPath(const std::string& path);
/// Whether the path, links resolved, is the folder (links resolved) or lies below it; a path
/// that does not exist is judged by its resolved folder and its name.
bool liesInside(const std::string& folder, const std::string& path);

/// Reads a whole regular file, links followed, at most maxBytes long. A FIFO or a device is
/// refused without waiting on it: EINVAL for anything but a regular file or a folder, EISDIR
/// for a folder, EFBIG for a longer file.
int readRegularFile(const std::string& path, std::string& content, size_t maxBytes = SIZE_MAX);

/// Forces a file's or a directory's content to disk (a rename is durable once its directory
/// is); a file system that cannot sync a directory is no failure.
int syncPath(const std::string& path);

} // namespace qel::platform
