// class_b/dhcp/dhcp_base/CDHCPMeasurementSpec.cpp
#include "class_b/dhcp/dhcp_base/CDHCPMeasurementSpec.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <algorithm>

namespace qel {

CDHCPMeasurementSpec::CDHCPMeasurementSpec(const std::string& name, int32_t number,
                                           CProtocolFamily family)
    : _name(name), _number(number), _family(family) {}

CDHCPMeasurementSpec::~CDHCPMeasurementSpec() = default;

void CDHCPMeasurementSpec::checkCounter(int32_t counter, const char* method) {
    if (counter < 0 || counter >= kCounters)
        QEL_THROW_STATIC(qel::CException, method,
                         qel::CMessage("Counter number %1 is out of range.") << counter,
                         qel::CMessage("Counter numbers are 0 to 105."));
}

void CDHCPMeasurementSpec::select(int32_t counter) {
    checkCounter(counter, "CDHCPMeasurementSpec::select");
    _selection[static_cast<size_t>(counter)] = 1;
}

void CDHCPMeasurementSpec::selectRange(int32_t first, int32_t last) {
    if (last < first)
        return;
    checkCounter(first, "CDHCPMeasurementSpec::selectRange");
    checkCounter(last, "CDHCPMeasurementSpec::selectRange");
    std::fill(_selection.begin() + first, _selection.begin() + last + 1, uint8_t{1});
}

bool CDHCPMeasurementSpec::isSelected(int32_t counter) const {
    return counter >= 0 && counter < kCounters && _selection[static_cast<size_t>(counter)] != 0;
}

bool CDHCPMeasurementSpec::anySelected() const {
    return std::find(_selection.begin(), _selection.end(), uint8_t{1}) != _selection.end();
}

CDHCPMeasurementSpec& CDHCPMeasurementSpec::operator|=(const CDHCPMeasurementSpec& other) {
    for (size_t i = 0; i < _selection.size(); ++i)
        _selection[i] |= other._selection[i];
    return *this;
}

CDHCPMeasurementSpec CDHCPMeasurementSpec::operator|(const CDHCPMeasurementSpec& other) const {
    CDHCPMeasurementSpec result(*this);
    result |= other;
    return result;
}

bool CDHCPMeasurementSpec::operator<(const CDHCPMeasurementSpec& other) const {
    if (_number != other._number)
        return _number < other._number;
    if (_family.value() != other._family.value())
        return _family.value() < other._family.value();
    return _name < other._name;
}

bool CDHCPMeasurementSpec::operator==(const CDHCPMeasurementSpec& other) const {
    return _number == other._number && _family == other._family && _name == other._name;
}

} // namespace qel
