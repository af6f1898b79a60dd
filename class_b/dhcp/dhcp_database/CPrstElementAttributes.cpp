// class_b/dhcp/dhcp_database/CPrstElementAttributes.cpp
#include "class_b/dhcp/dhcp_database/CPrstElementAttributes.h"
#include "class_a/oodb_persistence/CIPersistentObject.inl"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/standard/CStringMap.h"
#include "class_b/dhcp/dhcp_database/CDHCPRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPController.h"

namespace qel {

namespace {

qel::CPrstContext* prst(CPrstDHCPContext* context) {
    return context == nullptr ? nullptr : &context->prstContext();
}

} // namespace

// New records start with the plain element defaults (no bounds).
template <class... BASE_ARGS>
CPrstElementAttributes::CPrstElementAttributes(std::in_place_t, CPrstDHCPContext* context,
                                               BASE_ARGS&&... base)
    : CIPersistentObject(std::forward<BASE_ARGS>(base)...), _dhcpContext(context),
      _signed("SIGNED", CDBFieldType::dbTypeBool(), elementsTable(context), false, this),
      _arrayed("ARRAYED", CDBFieldType::dbTypeBool(), elementsTable(context), false, this),
      _nullTerminated("NULL_TERMINATED", CDBFieldType::dbTypeBool(), elementsTable(context), false,
                      this),
      _lenPrefixWidth("LEN_PREFIX_WIDTH", CDBFieldType::dbTypeUInt32(), elementsTable(context),
                      uint32_t(0), this),
      _subtagWidth("SUBTAG_WIDTH", CDBFieldType::dbTypeUInt32(), elementsTable(context),
                   uint32_t(0), this),
      _sublenWidth("SUBLEN_WIDTH", CDBFieldType::dbTypeUInt32(), elementsTable(context),
                   uint32_t(0), this),
      _subtypeWidth("SUBTYPE_WIDTH", CDBFieldType::dbTypeUInt32(), elementsTable(context),
                    uint32_t(0), this),
      _unit("UNITS", CDBFieldType::dbTypeString(), elementsTable(context), std::string(), this),
      _minValue("MIN_VALUE", CDBFieldType::dbTypeInt32(), elementsTable(context),
                int32_t(noMinimum), this),
      _maxValue("MAX_VALUE", CDBFieldType::dbTypeInt32(), elementsTable(context),
                int32_t(noMaximum), this) {}

CPrstElementAttributes::CPrstElementAttributes(CPrstDHCPContext* context, bool persistent)
    : CPrstElementAttributes(std::in_place, context, prst(context), prstClassName(), false,
                             elementsTable(context), elementsTable(context), persistent) {}

CPrstElementAttributes::CPrstElementAttributes(CPrstDHCPContext* context, const qel::CPrstID& id,
                                               bool persistent)
    : CPrstElementAttributes(std::in_place, context, prst(context), id, elementsTable(context),
                             persistent) {}

CPrstElementAttributes::CPrstElementAttributes(qel::CPrstController* controller,
                                               const qel::CPrstID& id, int)
    : CPrstElementAttributes(std::in_place, CPrstDHCPController::dhcpContextOf(controller),
                             controller, id,
                             elementsTable(CPrstDHCPController::dhcpContextOf(controller)), true) {}

CPrstElementAttributes::CPrstElementAttributes(const CPrstElementAttributes& other)
    : CElementAttributes(other), CIPersistentObject(other), _dhcpContext(other._dhcpContext),
      _signed(other._signed, this), _arrayed(other._arrayed, this),
      _nullTerminated(other._nullTerminated, this), _lenPrefixWidth(other._lenPrefixWidth, this),
      _subtagWidth(other._subtagWidth, this), _sublenWidth(other._sublenWidth, this),
      _subtypeWidth(other._subtypeWidth, this), _unit(other._unit, this),
      _minValue(other._minValue, this), _maxValue(other._maxValue, this) {}

CPrstElementAttributes::~CPrstElementAttributes() = default;

const std::string& CPrstElementAttributes::prstClassName() {
    static const std::string name("CPrstElementAttributes");
    return name;
}

const std::string& CPrstElementAttributes::elementsTableBase() {
    static const std::string name("dhcp_element_attr");
    return name;
}

std::string CPrstElementAttributes::elementsTable(const CPrstDHCPContext* context) {
    return elementsTableBase() + (context == nullptr ? "" : context->protocolFamily().text());
}

void CPrstElementAttributes::string(const std::string& text) {
    const qel::CStringMap map(text);
    // Not a secured record: its option attribute record holds the domains.
    for (const char* key : {"domains", "domains+", "domains-"})
        if (map.exists(key))
            CDHCPRecordText::fail("CPrstElementAttributes::string",
                                  "Failed to set an element attributes record from text.",
                                  std::string("Key '") + key +
                                      "' is not read: an element attributes record belongs to "
                                      "no domain; its option attribute record does.");
    for (const char* key : {"len_prefix_width", "subtag_width", "sublen_width", "subtype_width"}) {
        uint32_t value = 0;
        const std::string given = map.getOr(key, "");
        if (!given.empty() && !CDHCPRecordText::parseULong(given, value))
            CDHCPRecordText::fail("CPrstElementAttributes::string",
                                  "Failed to set an element attributes record from text.",
                                  std::string("Invalid value of key '") + key + "'.");
    }
    for (const char* key : {"min_value", "max_value"}) {
        int32_t value = 0;
        const std::string given = map.getOr(key, "");
        if (!given.empty() && !CDHCPRecordText::parseLong(given, value))
            CDHCPRecordText::fail("CPrstElementAttributes::string",
                                  "Failed to set an element attributes record from text.",
                                  std::string("Invalid value of key '") + key + "'.");
    }
    CElementAttributes::string(text);
}

CPrstElementAttributes* CPrstElementAttributes::_newInstance(const qel::CPrstID& id,
                                                             bool persistent) {
    auto* made = new CPrstElementAttributes(_dhcpContext, id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstElementAttributes* CPrstElementAttributes::_newInstance(bool persistent) {
    return new CPrstElementAttributes(_dhcpContext, persistent);
}

template class CIPersistentObject<CPrstElementAttributes>;

} // namespace qel
