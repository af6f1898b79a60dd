// class_a/standard/CVersionStat.h
#pragma once
#include "class_a/standard/CDirEnt.h"

#include <cstdint>
#include <list>
#include <string>

namespace qel {

/// Names and finds the numbered versions "<zero-padded number>-<base name>" of one file name
/// in one directory.
class CVersionStat {
public:
    CVersionStat(const std::string& directory, const std::string& baseName, int32_t width);
    CVersionStat(const CVersionStat& other) = default;
    virtual ~CVersionStat();

    const std::string& directory() const { return _directory; }

    /// The file name of a version, or for -1 the wildcard pattern of every version.
    std::string versionName(int32_t version) const;
    /// The version number of a file name, -1 when it carries none.
    int32_t versionOf(const std::string& name) const;

    /// The highest version present, its files in the list (by path); -1 and the list untouched
    /// when there is none. Files of the pattern without a version number are passed over.
    int32_t newestVersion(std::list<CDirEnt>& list) const;
    /// The lowest version present that is the given one or above, its files in the list; -1 and
    /// an empty list when there is none. A negative version counts as 0.
    int32_t versionFrom(std::list<CDirEnt>& list, int32_t version) const;
    /// The newest version plus 1, 0 when there is none.
    int32_t nextVersion() const;

private:
    std::string _prefix(int32_t version) const;
    /// The listing pattern for versionName(version), the base name's wildcard characters escaped.
    std::string _pattern(int32_t version) const;
    std::list<CDirEnt> _allVersions() const;

    std::string _directory;
    std::string _baseName;
    int32_t _width;
};

} // namespace qel
