// class_b/dhcp/dhcp_database/CLeasePlaceholder4.h
#pragma once
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"

#include <cstdint>
#include <utility>

namespace qel {

class CPrstDHCPContext;

/// A DHCPv4 network record of the kind TRAITS::Kind, a placeholder: no client identity, a prefix
/// length fixed at 0, nothing of its own in the text form or in statement arguments.
template <class TRAITS>
class CLeasePlaceholder4 : public TRAITS::Kind {
    using KIND = typename TRAITS::Kind;

public:
    template <class... ARGS>
    explicit CLeasePlaceholder4(CPrstDHCPContext* context, ARGS&&... args)
        : KIND(context, std::forward<ARGS>(args)...) {
        this->_takeIdentifier(newIdentifier());
    }
    CLeasePlaceholder4(const CLeasePlaceholder4& other) requires(!TRAITS::failover)
        : KIND(other), _prefix(other._prefix) {
        this->_takeIdentifier(newIdentifier());
    }
    CLeasePlaceholder4& operator=(const CLeasePlaceholder4& other) = default;
    ~CLeasePlaceholder4() override = default;

    /// An empty DHCPv4 identifier.
    CBindingIdentifier* newIdentifier() const override { return new CBinding4Identifier(); }
    void _preDeserialize(const qel::CStringMap&) override {}
    void writeKeys(qel::CStringMap&) const override {}
    void setPrefixLen(uint32_t) override {}
    uint32_t prefixLen() const override { return _prefix; }

private:
    uint32_t _prefix = 0;
};

} // namespace qel
