// class_b/dhcp/dhcp_database/CDHCPRecordText.cpp
#include "class_b/dhcp/dhcp_database/CDHCPRecordText.h"

#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/COption.h"

#include "class_a/standard/CNumberConversion.h"

namespace qel {

void CDHCPRecordText::eraseDomainKeys(qel::CStringMap& map) {
    for (const char* key : {"domains", "domains+", "domains-"})
        map.erase(key);
}

std::string CDHCPRecordText::join(const qel::CStringMap& map, const char* method,
                                  const std::string& message) {
    for (const auto& [key, value] : map)
        if (value.find_first_of("\r\n") != std::string::npos)
            QEL_THROW_STATIC(qel::CException, method, qel::CMessage(message),
                             qel::CMessage("The value of '%1' holds a line break.") << key);
    return map.join("\n", true, "");
}

bool CDHCPRecordText::parseLong(const std::string& text, int32_t& out) {
    return qel::CNumberConversion::readDecimal(text, out);
}

bool CDHCPRecordText::parseULong(const std::string& text, uint32_t& out) {
    return qel::CNumberConversion::readDecimal(text, out);
}

void CDHCPRecordText::fail(const char* method, const std::string& message,
                           const std::string& reason) {
    QEL_THROW_STATIC(qel::CException, method, qel::CMessage(message), qel::CMessage(reason));
}

void CDHCPRecordText::readOptions(const COptionPtr& store, const qel::CStringMap& map,
                                  const CDHCPContext* context) {
    if (!store.isValid())
        return;
    store.get()->clearValues();
    if (context != nullptr && context->jsonPolicy().isJSON()) {
        const std::string json = map.getOr("options", "");
        if (!json.empty())
            store.get()->json(json);
        return;
    }
    std::string lines;
    for (const auto& [key, value] : map)
        if (key.rfind("option ", 0) == 0 || key.rfind("-option ", 0) == 0)
            lines += key + "=" + value + "\n";
    if (!lines.empty())
        store.get()->string(lines);
}

std::string CDHCPRecordText::joinWithOptions(qel::CStringMap map, const COptionPtr& store,
                                             const CDHCPContext* context, const char* method,
                                             const std::string& message) {
    const bool json = context != nullptr && context->jsonPolicy().isJSON();
    if (json)
        map.set("options", store.isValid() ? store.get()->json() : std::string());
    std::string text = join(map, method, message);
    if (!json && store.isValid())
        text += store.get()->string();
    return text;
}

} // namespace qel
