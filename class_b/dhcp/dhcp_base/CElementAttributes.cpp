// class_b/dhcp/dhcp_base/CElementAttributes.cpp
#include "class_b/dhcp/dhcp_base/CElementAttributes.h"

#include "class_a/standard/CStringMap.h"

namespace qel {

CElementAttributes::CElementAttributes(const CElementAttributes& other) : qel::CObject(other) {
    assign(other);
}

CElementAttributes& CElementAttributes::operator=(const CElementAttributes& other) {
    assign(other);
    return *this;
}

CElementAttributes::~CElementAttributes() = default;

void CElementAttributes::assign(const CElementAttributes& other) {
    if (&other == this)
        return;
    setSigned(other.isSigned());
    setArrayed(other.arrayed());
    setNullTerminated(other.nullTerminated());
    setLenPrefixWidth(other.lenPrefixWidth());
    setSubtagWidth(other.subtagWidth());
    setSublenWidth(other.sublenWidth());
    setSubtypeWidth(other.subtypeWidth());
    setUnit(other.unit());
    setMinValue(other.minValue());
    setMaxValue(other.maxValue());
}

void CElementAttributes::string(const std::string& text) {
    const qel::CStringMap map(text, "\n");
    setArrayed(map.getBool("arrayed"));
    setSigned(map.getBool("signed"));
    setNullTerminated(map.getBool("null_terminated"));
    setLenPrefixWidth(map.getULongOr("len_prefix_width", 0));
    setSubtagWidth(map.getULongOr("subtag_width", 0));
    setSublenWidth(map.getULongOr("sublen_width", 0));
    setSubtypeWidth(map.getULongOr("subtype_width", 0));
    setUnit(map.getOr("unit", std::string()));
    setMinValue(map.getLongOr("min_value", noMinimum));
    setMaxValue(map.getLongOr("max_value", noMaximum));
}

std::string CElementAttributes::string() const {
    qel::CStringMap map;
    map.setBool("arrayed", arrayed());
    map.setBool("signed", isSigned());
    map.setBool("null_terminated", nullTerminated());
    map.set("unit", unit());
    map.setULong("len_prefix_width", lenPrefixWidth());
    map.setULong("subtag_width", subtagWidth());
    map.setULong("sublen_width", sublenWidth());
    map.setULong("subtype_width", subtypeWidth());
    if (minValue() == noMinimum)
        map.set("min_value", "");
    else
        map.setLong("min_value", minValue());
    if (maxValue() == noMaximum)
        map.set("max_value", "");
    else
        map.setLong("max_value", maxValue());
    return map.string();
}

} // namespace qel
