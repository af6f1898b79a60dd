// class_a/extended/CConfig.h
#pragma once
#include "class_a/standard/CStringMap.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

/// The process's configuration: key=value lines of one file, written back whole, and changed at
/// start-up by the set/add/del lines of "merge.conf".
class CConfig : public CStringMap {
public:
    /// A key that the file sets again on a later line.
    struct DuplicateKey {
        std::string key;
        uint32_t firstLine;
        uint32_t line;
    };

    /// A null version or build text leaves that text empty.
    CConfig(const char* version, const char* build, const std::string& fileName);
    ~CConfig() override;

    /// Reads the file (a non-empty name replaces the stored one first); false when there is no
    /// name or the file cannot be read, is no regular file (errno EINVAL) or is longer than
    /// kMaxFileBytes (EFBIG), and the pairs stay as they were.
    virtual bool load(std::string fileName);
    /// Rewrites the existing file atomically in key order; false when there is no name, the file
    /// does not exist or the new content could not be stored.
    virtual bool save(std::string fileName);
    /// Applies "merge.conf" of the directory, saves, and deletes the merge file once saved. No
    /// merge file is nothing to do; one that cannot be read as load reads throws
    /// "Cannot read merge file '%1'.".
    virtual void merge(std::string directory);

    std::string fileName() const { return _fileName; }
    void setFileName(const std::string& fileName) { _fileName = fileName; }
    std::string version() const { return _version; }
    void setVersion(const char* version) { _version = version != nullptr ? version : ""; }
    std::string build() const { return _build; }
    void setBuild(const char* build) { _build = build != nullptr ? build : ""; }
    /// Pairs of the old key load and merge under the new key.
    void addRename(const std::string& oldKey, const std::string& newKey);

    /// A setting of decimal digits only, from least to most; a missing or empty value gives
    /// the default (not checked). Anything else throws "Cannot read setting '%1'." instead of
    /// wrapping into another number or falling back to the default.
    uint32_t number(const std::string& key, uint32_t defaultValue, uint32_t least = 1,
                    uint32_t most = UINT32_MAX) const;

    /// The keys the last load found set more than once, in the file's order.
    const std::vector<DuplicateKey>& duplicateKeys() const { return _duplicates; }

    /// The most bytes a configuration or merge file may hold.
    static constexpr size_t kMaxFileBytes = size_t{16} << 20;

    /// The merge file's name.
    static const char* mergeFileName() { return "merge.conf"; }

private:
    /// Moves every pair whose key the rename table holds to the end of its chain of renames.
    void _applyRenames();
    /// Applies one merge line.
    void _mergeLine(const std::string& line);

    std::string _fileName;
    std::string _build;
    std::string _version;
    CStringMap _renames;
    std::vector<DuplicateKey> _duplicates;
};

} // namespace qel
