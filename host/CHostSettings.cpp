// host/CHostSettings.cpp
#include "host/CHostSettings.h"

#include "class_a/extended/CConfig.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"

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

} // namespace qel::host
