// class_b/dhcp/dhcp_database/CIdentifierExchange.h
#pragma once

namespace qel {

class CStringMap;

class CBinding4Identifier;
class CBinding6Identifier;

/// The record side of a lease record's exchange with its client identifier: each operation has
/// a DHCPv4 and a DHCPv6 form, and the identifier's family picks one.
class CIdentifierExchange {
public:
    virtual ~CIdentifierExchange() = default;

    /// Writes the identifier's parts as named statement arguments.
    virtual void setArgs(const CBinding6Identifier& id, qel::CStringMap& args) = 0;
    virtual void setArgs(const CBinding4Identifier& id, qel::CStringMap& args) = 0;
    /// Sets the identifier from the identifying columns; the other family does nothing.
    virtual void fillIdentifier(CBinding6Identifier& id) = 0;
    virtual void fillIdentifier(CBinding4Identifier& id) = 0;
    /// Sets the identifying columns; a record of the other family does nothing.
    virtual void assignIdentifier(const CBinding6Identifier& id) = 0;
    virtual void assignIdentifier(const CBinding4Identifier& id) = 0;
};

} // namespace qel
