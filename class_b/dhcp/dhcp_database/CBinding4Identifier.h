// class_b/dhcp/dhcp_database/CBinding4Identifier.h
#pragma once
#include "class_b/dhcp/dhcp_database/CBindingIdentifier.h"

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
    void writePendingArgs(CIPrstPending& record, qel::CStringMap& args) const override;
    void writeFBindingArgs(CIPrstFBinding& record, qel::CStringMap& args) const override;
    void writeBindingArgs(CIPrstBinding& record, qel::CStringMap& args) const override;
    void writeToPending(CIPrstPending& record) const override;
    void writeToFBinding(CIPrstFBinding& record) const override;
    void writeToBinding(CIPrstBinding& record) const override;
    CBindingIdentifier* clone() const override;
    void readFromPending(CIPrstPending& record) override;
    void readFromFBinding(CIPrstFBinding& record) override;
    void readFromBinding(CIPrstBinding& record) override;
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
