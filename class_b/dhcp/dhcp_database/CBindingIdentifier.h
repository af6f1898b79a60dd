// class_b/dhcp/dhcp_database/CBindingIdentifier.h
#pragma once
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CObject.h"

#include <string>

namespace qel {

class CStringMap;

class CBinding4Identifier;
class CBinding6Identifier;
class CIdentifierExchange;

/// Which client a lease record belongs to. The identifier's own family picks which form of the
/// other party's operation runs (double dispatch), so no side tests types; a form that meets
/// the other family throws a type mismatch.
class CBindingIdentifier : public qel::CObject {
public:
    CBindingIdentifier() = default;
    CBindingIdentifier(const CBindingIdentifier&) = default;
    ~CBindingIdentifier() override;

    void string(const std::string& text) override;
    std::string string() const override;

    virtual void clear() = 0;
    virtual void writePendingArgs(CIdentifierExchange& record, qel::CStringMap& args) const = 0;
    virtual void writeFBindingArgs(CIdentifierExchange& record, qel::CStringMap& args) const = 0;
    virtual void writeBindingArgs(CIdentifierExchange& record, qel::CStringMap& args) const = 0;
    virtual void writeToPending(CIdentifierExchange& record) const = 0;
    virtual void writeToFBinding(CIdentifierExchange& record) const = 0;
    virtual void writeToBinding(CIdentifierExchange& record) const = 0;
    /// A heap copy owned by the caller.
    virtual CBindingIdentifier* clone() const = 0;
    virtual void readFromPending(CIdentifierExchange& record) = 0;
    virtual void readFromFBinding(CIdentifierExchange& record) = 0;
    virtual void readFromBinding(CIdentifierExchange& record) = 0;
    /// The client identifier (DHCPv4) or the DUID (DHCPv6).
    virtual const qel::CHexStore& hexStore() const = 0;
    /// Makes target equal to this identifier.
    virtual void assignTo(CBindingIdentifier& target) const = 0;
    /// Whether other equals this identifier.
    virtual bool isEqualTo(const CBindingIdentifier& other) const = 0;
    /// Whether other orders before this identifier.
    virtual bool isGreaterThan(const CBindingIdentifier& other) const = 0;

    // Second stage, in the family of the argument; the base refuses every form.
    virtual void _finalAssign(const CBinding4Identifier& source);
    virtual void _finalAssign(const CBinding6Identifier& source);
    virtual bool _finalEqual(const CBinding4Identifier& right) const;
    virtual bool _finalEqual(const CBinding6Identifier& right) const;
    virtual bool _finalLessThan(const CBinding6Identifier& right) const;
    virtual bool _finalLessThan(const CBinding4Identifier& right) const;

    CBindingIdentifier& operator=(const CBindingIdentifier& other);
    bool operator==(const CBindingIdentifier& other) const { return other.isEqualTo(*this); }
    bool operator!=(const CBindingIdentifier& other) const { return !(*this == other); }
    bool operator<(const CBindingIdentifier& other) const { return other.isGreaterThan(*this); }
    bool operator>(const CBindingIdentifier& other) const {
        return !(*this < other) && !(*this == other);
    }

protected:
    [[noreturn]] void _refuseAssign(const CBindingIdentifier& source) const;
    [[noreturn]] void _refuseEqual(const CBindingIdentifier& right) const;
    [[noreturn]] void _refuseLessThan(const CBindingIdentifier& right) const;
};

} // namespace qel
