// host/CHostConfig.h
#pragma once
#include "class_a/extended/CConfig.h"

#include <map>
#include <optional>
#include <string>

namespace qel::host {

/// The host's configuration: the file's settings with the command line's overrides on top.
/// Overrides are seen by every read but never written back into the file.
class CHostConfig : public CConfig {
public:
    explicit CHostConfig(const std::string& fileName);

    /// Takes effect at once and after every load.
    void setOverride(const std::string& key, const std::string& value);

    bool load(std::string fileName) override;
    /// Writes the file's own values of overridden keys, unless something other than the
    /// override changed them since. Writes nothing and is false while read-only.
    bool save(std::string fileName) override;
    /// While read-only (the start-up checks, "qelhost --check") the file is never written, so
    /// that a merge file is applied to the settings only and stays.
    void setReadOnly(bool readOnly) { _readOnly = readOnly; }

private:
    void _applyOverrides();

    std::map<std::string, std::string> _overrides;
    std::map<std::string, std::optional<std::string>> _fileValues;
    bool _readOnly = false;
};

} // namespace qel::host
