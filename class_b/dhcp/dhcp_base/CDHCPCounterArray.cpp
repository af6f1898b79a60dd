// class_b/dhcp/dhcp_base/CDHCPCounterArray.cpp
#include "class_b/dhcp/dhcp_base/CDHCPCounterArray.h"

#include "class_b/dhcp/dhcp_base/CDHCPMetricEnums.h"

namespace qel {

namespace {

// What one formatted counter name may hold.
constexpr size_t kMaxNameLength = 1023;

} // namespace

CDHCPCounterArray::CDHCPCounterArray(const CDHCPMeasurementSpec& spec) : _spec(spec) {}

CDHCPCounterArray::~CDHCPCounterArray() = default;

CDHCPCounterArray& CDHCPCounterArray::operator+=(const CDHCPCounterArray& other) {
    Base::operator+=(other);
    _spec |= other._spec;
    return *this;
}

CDHCPCounterArray CDHCPCounterArray::operator+(const CDHCPCounterArray& other) const {
    CDHCPCounterArray result(*this);
    result += other;
    return result;
}

CDHCPCounterArray CDHCPCounterArray::operator-(const CDHCPCounterArray& other) const {
    CDHCPCounterArray result(*this);
    result.Base::operator-=(other);
    return result;
}

bool CDHCPCounterArray::operator<(const CDHCPCounterArray& other) const {
    return _spec.number() < other._spec.number();
}

std::string CDHCPCounterArray::familyText(const CProtocolFamily& family) {
    if (family == 1)
        return "total";
    if (family == 0)
        return "generic";
    return family.text();
}

std::string CDHCPCounterArray::numberText(int32_t number) {
    return number == -1 ? std::string("total") : std::to_string(number);
}

std::string CDHCPCounterArray::formatName(const std::string& name, const std::string& family,
                                          const std::string& specName, const std::string& number) {
    const std::string* args[] = {&family, &specName, &number};
    size_t next = 0;
    std::string text;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '%' && i + 1 < name.size() && name[i + 1] == 's' && next < 3) {
            text += *args[next++];
            ++i;
        } else {
            text += name[i];
        }
    }
    if (text.size() > kMaxNameLength)
        text.resize(kMaxNameLength);
    return text;
}

std::string CDHCPCounterArray::string() const {
    if (!_spec.anySelected())
        return std::string();
    const CDHCPMetricEnums names;
    const std::string family = familyText(_spec.family());
    const std::string number = numberText(_spec.number());
    std::string text;
    for (int32_t n = 0; n < CDHCPMeasurementSpec::kCounters; ++n) {
        if (!_spec.isSelected(n))
            continue;
        text += formatName(names.nameOf(n), family, _spec.name(), number);
        text += '=';
        text += std::to_string(value(static_cast<size_t>(n)));
        text += '\n';
    }
    return text;
}

} // namespace qel
