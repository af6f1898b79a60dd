// host/CHostSettings.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {
class CMasterController;
} // namespace qel

namespace qel::host {

/// Reads of the host's numeric settings through the configuration's strict reader
/// (CConfig::number): a value outside its range is refused instead of wrapping into another one.
/// A missing or empty value gives the default.
class CHostSettings {
public:
    /// CConfig::number with the refusal's module set to "host", as the host's log lines name
    /// it: decimal digits from least to most; anything else throws "Cannot read setting '%1'.".
    static uint32_t number(CMasterController& controller, const std::string& key,
                           uint32_t defaultValue, uint32_t least, uint32_t most);
    /// A port: a number from 0 to 65535.
    static uint16_t port(CMasterController& controller, const std::string& key,
                         uint16_t defaultValue);
    /// Reads every interval, count and size setting that the host and its plug-ins take, both
    /// families' alike, against its range; the first one set outside it throws as number does.
    /// The console's and the listeners' own settings are read where those open.
    static void checkRanges(CMasterController& controller);
};

} // namespace qel::host
