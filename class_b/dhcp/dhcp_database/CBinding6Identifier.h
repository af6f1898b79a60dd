// class_b/dhcp/dhcp_database/CBinding6Identifier.h
#pragma once
#include "class_b/dhcp/dhcp_base/CBinding6Tuple.h"
#include "class_b/dhcp/dhcp_database/CBindingIdentifier.h"

#include <cstdint>

namespace qel {

/// A DHCPv6 lease's client: DUID, IA type and IAID.
class CBinding6Identifier : public CBindingIdentifier {
public:
    /// Empty DUID, IA type unset (255), IAID 0.
    CBinding6Identifier() = default;
    explicit CBinding6Identifier(const CBinding6Tuple& tuple);
    CBinding6Identifier(qel::CHexStore duid, CIAType iaType, uint32_t iaid);
    CBinding6Identifier(const CBinding6Identifier& other);
    ~CBinding6Identifier() override;

    CBinding6Identifier& operator=(const CBinding6Identifier& other);
    using CBindingIdentifier::operator=;
    bool operator==(const CBinding6Identifier& other) const { return _finalEqual(other); }
    bool operator!=(const CBinding6Identifier& other) const { return !_finalEqual(other); }
    bool operator<(const CBinding6Identifier& other) const { return _finalLessThan(other); }
    bool operator>(const CBinding6Identifier& other) const {
        return !_finalLessThan(other) && !_finalEqual(other);
    }
    using CBindingIdentifier::operator==;
    using CBindingIdentifier::operator!=;
    using CBindingIdentifier::operator<;
    using CBindingIdentifier::operator>;

    const CBinding6Tuple& tuple() const { return _tuple; }
    const qel::CHexStore& duid() const { return _tuple.duid; }
    void setDuid(const qel::CHexStore& duid) { _tuple.duid.set(duid.rawData(), duid.size()); }
    const CIAType& iaType() const { return _tuple.iaType; }
    void setIaType(const CIAType& iaType) { _tuple.iaType = iaType.value(); }
    uint32_t iaid() const { return _tuple.iaid; }
    void setIaid(uint32_t iaid) { _tuple.iaid = iaid; }

    /// "duid,iatype,iaid".
    void string(const std::string& text) override;
    std::string string() const override;

    void clear() override;
    void writePendingArgs(CIdentifierExchange& record, qel::CStringMap& args) const override;
    void writeFBindingArgs(CIdentifierExchange& record, qel::CStringMap& args) const override;
    void writeBindingArgs(CIdentifierExchange& record, qel::CStringMap& args) const override;
    void writeToPending(CIdentifierExchange& record) const override;
    void writeToFBinding(CIdentifierExchange& record) const override;
    void writeToBinding(CIdentifierExchange& record) const override;
    CBindingIdentifier* clone() const override;
    void readFromPending(CIdentifierExchange& record) override;
    void readFromFBinding(CIdentifierExchange& record) override;
    void readFromBinding(CIdentifierExchange& record) override;
    const qel::CHexStore& hexStore() const override { return _tuple.duid; }
    void assignTo(CBindingIdentifier& target) const override;
    bool isEqualTo(const CBindingIdentifier& other) const override;
    bool isGreaterThan(const CBindingIdentifier& other) const override;

    using CBindingIdentifier::_finalAssign;
    using CBindingIdentifier::_finalEqual;
    using CBindingIdentifier::_finalLessThan;
    void _finalAssign(const CBinding6Identifier& source) override;
    bool _finalEqual(const CBinding6Identifier& right) const override;
    bool _finalLessThan(const CBinding6Identifier& right) const override;

private:
    CBinding6Tuple _tuple;
};

} // namespace qel
