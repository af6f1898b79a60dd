// host/CHostSettings.h
#pragma once
#include "class_a/standard/CException.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel {
class CMasterController;
} // namespace qel

namespace qel::host {

/// The host's settings, each read and checked against what it must be: numbers in range
/// (through the configuration's strict reader, CConfig::number), booleans, addresses of the
/// key's family, hex octets of their length, lists whose every entry parses. A refusal names
/// the key, the value (CQuotedText::quoted: masked, cut to 200 bytes) and what it must be, with
/// "host" as its module.
class CHostSettings {
public:
    /// CConfig::number with the refusal's module set to "host", as the host's log lines name
    /// it: decimal digits from least to most; anything else throws "Cannot read setting '%1'.".
    static uint32_t number(CMasterController& controller, const std::string& key,
                           uint32_t defaultValue, uint32_t least, uint32_t most);
    /// A port: a number from 0 to 65535.
    static uint16_t port(CMasterController& controller, const std::string& key,
                         uint16_t defaultValue);
    /// The severities "system.log.levels" names, or the default mask when the key is not set.
    static uint32_t logLevels(CMasterController& controller, uint32_t defaultMask);

    /// Every setting the host or a plug-in reads that the configuration sets, checked; one
    /// refusal per key that fails, in key order. A key that is not set takes its default; an
    /// empty value is refused except where the key's default is documented for it.
    static std::vector<CException> problems(CMasterController& controller);
    /// Reports every problem but the last through the controller and throws the last.
    static void check(CMasterController& controller);
    /// The boolean settings (both families' alike): "true" or "false" in any case.
    static std::vector<std::string> booleanKeys();
};

} // namespace qel::host
