// host/CHostSettings.h
#pragma once
#include <cstdint>
#include <string>

class CMasterController;

namespace qel::host {

/// Reads of the host's numeric settings that refuse a value outside its range instead of
/// letting it wrap into another one. A missing or empty value gives the default.
class CHostSettings {
public:
    /// A decimal number from least to most; anything else throws "Cannot read setting '%1'.".
    static uint32_t number(CMasterController& controller, const std::string& key,
                           uint32_t defaultValue, uint32_t least, uint32_t most);
    /// A port: a number from 0 to 65535.
    static uint16_t port(CMasterController& controller, const std::string& key,
                         uint16_t defaultValue);
};

} // namespace qel::host
