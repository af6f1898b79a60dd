// host/CHostConfig.cpp
#include "host/CHostConfig.h"

namespace qel::host {

// Keeps two values for each overridden key: the override, which readers see, and the file's own,
// which is swapped in while saving.
CHostConfig::CHostConfig(const std::string& fileName) : CConfig(nullptr, nullptr, fileName) {}

void CHostConfig::setOverride(const std::string& key, const std::string& value) {
    // Only the first override records the file's value; a second would record the first override
    // as if the file held it.
    if (_overrides.count(key) == 0)
        _fileValues[key] = exists(key) ? std::optional<std::string>(get(key)) : std::nullopt;
    _overrides[key] = value;
    set(key, value);
}

bool CHostConfig::load(std::string fileName) {
    if (!CConfig::load(fileName))
        return false;
    _applyOverrides();
    return true;
}

bool CHostConfig::save(std::string fileName) {
    if (_readOnly)
        return false;
    for (const auto& [key, value] : _overrides) {
        // A value that is not the override's was set since; it belongs to the file.
        if (!exists(key))
            _fileValues[key] = std::nullopt;
        else if (get(key) != value)
            _fileValues[key] = get(key);
        // An empty optional means the file has no such key, so it is erased rather than written
        // blank.
        if (_fileValues[key])
            set(key, *_fileValues[key]);
        else
            erase(key);
    }
    const bool saved = CConfig::save(fileName);
    // Runs even when the save failed, so that readers get the overrides back.
    for (const auto& [key, value] : _overrides)
        set(key, value);
    return saved;
}

void CHostConfig::_applyOverrides() {
    for (const auto& [key, value] : _overrides) {
        // Must come before the set, which hides the value just loaded.
        _fileValues[key] = exists(key) ? std::optional<std::string>(get(key)) : std::nullopt;
        set(key, value);
    }
}

} // namespace qel::host
