// host/CHostSettings.cpp
#include "host/CHostSettings.h"

#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CNumberConversion.h"

namespace qel::host {

uint32_t CHostSettings::number(CMasterController& controller, const std::string& key,
                               uint32_t defaultValue, uint32_t least, uint32_t most) {
    const std::string text = controller.config()->getOr(key, "");
    if (text.empty())
        return defaultValue;
    uint64_t value = 0;
    bool valid = true;
    try {
        value = CNumberConversion::toUInt64(text, 10);
    } catch (CException&) {
        valid = false;
    }
    if (!valid || value < least || value > most)
        QEL_THROW_STATIC(
            CException, "CHostSettings::number", CMessage("Cannot read setting '%1'.") << key,
            CMessage("Value '%1' is not a number from %2 to %3.") << text << least << most);
    return static_cast<uint32_t>(value);
}

uint16_t CHostSettings::port(CMasterController& controller, const std::string& key,
                             uint16_t defaultValue) {
    return static_cast<uint16_t>(number(controller, key, defaultValue, 0, 65535));
}

} // namespace qel::host
