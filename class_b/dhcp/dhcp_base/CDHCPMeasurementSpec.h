// class_b/dhcp/dhcp_base/CDHCPMeasurementSpec.h
#pragma once
#include "class_a/standard/CProtocolFamily.h"

#include <array>
#include <cstdint>
#include <string>

namespace qel {

/// Whose counters a counter block holds (protocol family, name, number) and which of its
/// counters the block's text reports. Family 0 stands for generic counters, 1 for the total
/// over the families; number -1 means the total over the numbers. Ordered by number, family
/// and name; the selection takes no part in order or equality.
class CDHCPMeasurementSpec {
public:
    static constexpr int32_t kCounters = 106;
    using Selection = std::array<uint8_t, kCounters>;

    /// Nothing selected.
    CDHCPMeasurementSpec(const std::string& name, int32_t number, CProtocolFamily family);
    CDHCPMeasurementSpec(const CDHCPMeasurementSpec& other) = default;
    CDHCPMeasurementSpec& operator=(const CDHCPMeasurementSpec& other) = default;
    virtual ~CDHCPMeasurementSpec();

    /// Counter numbers outside 0 to 105 throw.
    void select(int32_t counter);
    /// Selects first to last, both included; nothing when last is below first.
    void selectRange(int32_t first, int32_t last);
    void clearSelection() { _selection.fill(0); }
    /// False for a number outside 0 to 105.
    bool isSelected(int32_t counter) const;
    bool anySelected() const;
    const Selection& selection() const { return _selection; }

    CDHCPMeasurementSpec& operator|=(const CDHCPMeasurementSpec& other);
    CDHCPMeasurementSpec operator|(const CDHCPMeasurementSpec& other) const;

    bool operator<(const CDHCPMeasurementSpec& other) const;
    bool operator==(const CDHCPMeasurementSpec& other) const;

    int32_t number() const { return _number; }
    void setNumber(int32_t number) { _number = number; }
    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const CProtocolFamily& family() const { return _family; }
    void setFamily(const CProtocolFamily& family) { _family = family; }

    /// Throws for a counter number outside 0 to 105; method names the caller.
    static void checkCounter(int32_t counter, const char* method);

private:
    Selection _selection{};
    std::string _name;
    int32_t _number;
    CProtocolFamily _family;
};

} // namespace qel
