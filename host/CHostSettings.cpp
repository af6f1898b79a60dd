// host/CHostSettings.cpp
#include "host/CHostSettings.h"

#include "class_a/extended/CConfig.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_b/dhcp/dhcp_base/CDHCPConfigNames.h"
#include "host/console/CReplicationApplier.h"

#include <cstdint>

namespace qel::host {

uint32_t CHostSettings::number(CMasterController& controller, const std::string& key,
                               uint32_t defaultValue, uint32_t least, uint32_t most) {
    try {
        return controller.config()->number(key, defaultValue, least, most);
    } catch (CException& e) {
        // The host's own settings: its log names the host as the module that refused them.
        e.setModule(QEL_MODULE);
        throw;
    }
}

uint16_t CHostSettings::port(CMasterController& controller, const std::string& key,
                             uint16_t defaultValue) {
    return static_cast<uint16_t>(number(controller, key, defaultValue, 0, 65535));
}

namespace {

struct Range {
    const char* key;
    uint32_t least;
    uint32_t most;
};

constexpr uint32_t kMostSeconds = 3600;
constexpr uint32_t kMostInt32 = INT32_MAX;

// Settings that exist once.
const Range kRanges[] = {
    {CConfigNames::keySystemIndex(), 0, kMostInt32},
    {CConfigNames::keySystemDbSoftVsHardCommitRatio(), 1, kMostInt32},
    {CConfigNames::keySystemDbSchemaVersion(), 1, kMostInt32},
    {CDHCPConfigNames::keySyncInterval(), 1, kMostSeconds},
    {CDHCPConfigNames::keySyncResyncMaxRecords(), 1, UINT32_MAX},
    {CDHCPConfigNames::keySyncResyncMaxBytes(), 1, UINT32_MAX},
    {CReplicationApplier::keyMaxRecords(), 1, UINT32_MAX},
    {CReplicationApplier::keyMaxBytes(), 1, UINT32_MAX},
    // Seconds between two samples of the counters.
    {"stats.sample_rate", 1, 86400},
};

// Settings that each family has.
const Range kFamilyRanges[] = {
    {CDHCPConfigNames::keyHeartbeatInterval(), 1, kMostSeconds},
    {CDHCPConfigNames::keyHeartbeatMaxTimeout(), 0, kMostSeconds},
    // Compared with a packet's 16-bit seconds field; 0 for never.
    {CDHCPConfigNames::keyLbalancerLocalDs(), 0, UINT16_MAX},
};

} // namespace

void CHostSettings::checkRanges(CMasterController& controller) {
    for (const Range& range : kRanges)
        number(controller, range.key, range.least, range.least, range.most);
    for (int32_t family : {4, 6})
        for (const Range& range : kFamilyRanges)
            number(controller, CDHCPConfigNames::familyKey(CProtocolFamily(family), range.key),
                   range.least, range.least, range.most);
}

} // namespace qel::host
