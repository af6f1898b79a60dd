// class_b/dhcp/dhcp_base/CDHCPCounterArray.h
#pragma once
#include "class_b/dhcp/dhcp_base/CDHCPMeasurementSpec.h"
#include "class_b/dhcp/dhcp_base/CNumericArray.h"

#include <cstdint>
#include <string>

namespace qel {

/// A counter block: the 106 counters of one measurement spec. Its text names each selected
/// counter after the spec ("[4].[N].[2].packets.v4_ack=5"); set from text reads the base's
/// "index=value" items.
class CDHCPCounterArray : public CNumericArray<int64_t, CDHCPMeasurementSpec::kCounters> {
public:
    using Base = CNumericArray<int64_t, CDHCPMeasurementSpec::kCounters>;

    /// Zero counters and a copy of the spec.
    explicit CDHCPCounterArray(const CDHCPMeasurementSpec& spec);
    CDHCPCounterArray(const CDHCPCounterArray& other) = default;
    CDHCPCounterArray& operator=(const CDHCPCounterArray& other) = default;
    ~CDHCPCounterArray() override;

    const CDHCPMeasurementSpec& spec() const { return _spec; }

    /// Adds the counters and ORs the other's selection into this spec's.
    CDHCPCounterArray& operator+=(const CDHCPCounterArray& other);
    CDHCPCounterArray operator+(const CDHCPCounterArray& other) const;
    /// Subtracts the counters; the selection stays.
    CDHCPCounterArray operator-(const CDHCPCounterArray& other) const;
    /// By the specs' numbers only.
    bool operator<(const CDHCPCounterArray& other) const;

    using Base::string;
    /// One line "<name>=<value>" per selected counter, in counter order.
    std::string string() const override;

    /// "total" for family 1, "generic" for 0, else the family's text.
    static std::string familyText(const CProtocolFamily& family);
    /// "total" for -1, else the number in decimal.
    static std::string numberText(int32_t number);
    /// The name with each "%s" replaced by the next argument, cut to 1,023 characters.
    static std::string formatName(const std::string& name, const std::string& family,
                                  const std::string& specName, const std::string& number);

private:
    CDHCPMeasurementSpec _spec;
};

} // namespace qel
