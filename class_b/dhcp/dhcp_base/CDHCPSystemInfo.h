// class_b/dhcp/dhcp_base/CDHCPSystemInfo.h
#pragma once
#include "class_b/dhcp/dhcp_base/CDHCPMeasurementSpec.h"

#include <cstddef>
#include <map>

namespace qel {

/// One sample of counter blocks: a block per measurement spec, in spec order.
template <class T>
class CDHCPSystemInfo {
public:
    using Entries = std::map<CDHCPMeasurementSpec, T>;

    CDHCPSystemInfo() = default;
    CDHCPSystemInfo(const CDHCPSystemInfo& other) = default;
    CDHCPSystemInfo& operator=(const CDHCPSystemInfo& other) = default;
    virtual ~CDHCPSystemInfo() = default;

    /// The block stored under an equal spec; a new zero block with a copy of the spec
    /// (selection included) when there is none.
    T& entry(const CDHCPMeasurementSpec& spec) {
        auto it = _entries.find(spec);
        if (it == _entries.end())
            it = _entries.emplace(spec, T(spec)).first;
        return it->second;
    }
    /// Null when no block is stored under an equal spec.
    const T* find(const CDHCPMeasurementSpec& spec) const {
        const auto it = _entries.find(spec);
        return it != _entries.end() ? &it->second : nullptr;
    }

    const Entries& entries() const { return _entries; }
    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }

private:
    Entries _entries;
};

} // namespace qel
