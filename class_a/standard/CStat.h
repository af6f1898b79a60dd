// class_a/standard/CStat.h
#pragma once
#include "class_a/standard/CDirEnt.h"

#include <cstdint>
#include <list>
#include <string>

namespace qel {

/// File-system queries, removal and wildcard listings of directories.
class CStat {
public:
    CStat() = delete;
    virtual ~CStat();

    /// False for the empty path; otherwise whether the path's status can be read.
    static bool exists(const std::string& path);
    static bool isDirectory(const std::string& path);
    /// Exists and is not a directory (any other kind of entry counts as a file).
    static bool isFile(const std::string& path);
    static void rm(const std::string& path);
    /// Removes an empty directory; a path with nothing there is no failure.
    static void rmdir(const std::string& path);

    /// Replaces the list by the entries whose names match the wildcard pattern, in scan order;
    /// kind 0 keeps plain files, 1 directories, 2 both, any other kind nothing.
    static void findFiles(const std::string& directory, const std::string& pattern,
                          std::list<CDirEnt>& list, int32_t kind);
    static void findFiles(const std::string& directory, const std::string& pattern,
                          std::list<CDirEnt>& list);
    static void findDirectories(const std::string& directory, const std::string& pattern,
                                std::list<CDirEnt>& list);
    static void findEntries(const std::string& directory, const std::string& pattern,
                            std::list<CDirEnt>& list);
    /// Removes the matching plain files in list order; the first failure stops it.
    static void rmFiles(const std::string& directory, const std::string& pattern);

    /// Tries the path, then "../" before it, and so on for the given number of levels (at least
    /// one); on success the path becomes the directory found.
    static bool findDirectoryUp(std::string& path, int32_t levels);
};

} // namespace qel
