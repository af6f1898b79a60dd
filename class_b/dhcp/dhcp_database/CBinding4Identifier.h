// class_b/dhcp/dhcp_database/CBinding4Identifier.h
#pragma once
#include "class_b/dhcp/dhcp_database/CBindingIdentifier.h"

namespace qel {

/// A DHCPv4 lease's client: its client identifier bytes.
class CBinding4Identifier : public CBindingIdentifier {
public:
    /// Empty, separator "-".
    CBinding4Identifier();
    explicit CBinding4Identifier(const qel::CHexStore& clientId);
    CBinding4Identifier(const CBinding4Identifier& other);
    ~CBinding4Identifier() override;

    CBinding4Identifier& operator=(const CBinding4Identifier& other);
    CBinding4Identifier& operator=(const qel::CHexStore& clientId);
    using CBindingIdentifier::operator=;
    bool operator==(const CBinding4Identifier& other) const { return _finalEqual(other); }
    bool operator!=(const CBinding4Identifier& other) const { return !_finalEqual(other); }
    bool operator<(const CBinding4Identifier& other) const { return _finalLessThan(other); }
    bool operator>(const CBinding4Identifier& other) const {
        return !_finalLessThan(other) && !_finalEqual(other);
    }
    using CBindingIdentifier::operator==;
    using CBindingIdentifier::operator!=;
    using CBindingIdentifier::operator<;
    using CBindingIdentifier::operator>;

    const qel::CHexStore& clientId() const { return _clientId; }
    void setClientId(const qel::CHexStore& clientId) { _clientId = clientId; }

    /// The client id's hexadecimal text.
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
    const qel::CHexStore& hexStore() const override { return _clientId; }
    void assignTo(CBindingIdentifier& target) const override;
    bool isEqualTo(const CBindingIdentifier& other) const override;
    bool isGreaterThan(const CBindingIdentifier& other) const override;

    using CBindingIdentifier::_finalAssign;
    using CBindingIdentifier::_finalEqual;
    using CBindingIdentifier::_finalLessThan;
    void _finalAssign(const CBinding4Identifier& source) override;
    bool _finalEqual(const CBinding4Identifier& right) const override;
    bool _finalLessThan(const CBinding4Identifier& right) const override;

private:
    qel::CHexStore _clientId;
};

} // namespace qel
