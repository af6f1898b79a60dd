// class_b/dhcp/dhcp_database/CLeaseRecordCore.h
#pragma once
#include "class_b/dhcp/dhcp_database/CBindingIdentifier.h"

#include <memory>

namespace qel {

class CStringMap;

class CBinding4Identifier;
class CBinding6Identifier;

/// What the lease record kinds (bindings, failover bindings, pending offers) declare alike over
/// their interface INTERFACE: the identifier they own, the base forms of the identifier exchange
/// and the text hooks that their kinds and families fill in. SELF is the kind's base record, the
/// source of copyFrom. One thread.
template <class INTERFACE, class SELF>
class CLeaseRecordCore : public INTERFACE {
public:
    using CopySource = SELF;
    /// What the kind's prototype makes (_newInstance).
    using Interface = INTERFACE;
    static constexpr bool hasPrefix = false;

    using INTERFACE::INTERFACE;
    /// The interface's copy, with an identifier that the source builds.
    CLeaseRecordCore(const CLeaseRecordCore& other)
        : INTERFACE(other), _identifier(other.newIdentifier()) {}
    ~CLeaseRecordCore() override = default;

    // The base forms: another family's identifier exchanges nothing.
    void fillIdentifier(CBinding6Identifier&) override {}
    void fillIdentifier(CBinding4Identifier&) override {}
    void assignIdentifier(const CBinding6Identifier&) override {}
    void assignIdentifier(const CBinding4Identifier&) override {}
    /// Copies the columns of another record of the kind; the kinds and families add theirs.
    virtual void copyFrom(const SELF& other) = 0;
    /// Reads the subclass's keys at the start of set-from-text.
    virtual void _preDeserialize(const qel::CStringMap& map) = 0;
    /// Adds the subclass's keys at the start of the text form.
    virtual void writeKeys(qel::CStringMap& map) const = 0;

protected:
    /// Hands the record a new identifier; the one held before goes.
    void _takeIdentifier(CBindingIdentifier* id) { _identifier.reset(id); }
    /// The identifier the record holds, made by newIdentifier when there is none yet.
    CBindingIdentifier& _ownIdentifier() {
        if (_identifier == nullptr)
            _identifier.reset(this->newIdentifier());
        return *_identifier;
    }

private:
    std::unique_ptr<CBindingIdentifier> _identifier;
};

} // namespace qel
