// class_a/security/CAccessToken.h
#pragma once
#include "class_a/security/CDomainID.h"
#include "class_a/standard/CObject.h"

#include <set>
#include <string>

namespace qel {

/// What a session carries to say who is acting: the set of domains its holder acts in. The
/// subclasses add what the holder may do there.
class CAccessToken : public CObject {
public:
    using Domains = std::set<CDomainID>;

    CAccessToken() = default;
    CAccessToken(const CAccessToken& other) = default;
    CAccessToken& operator=(const CAccessToken& other) = default;
    ~CAccessToken() override;

    /// A subclass without a text form throws "Invalid method call.".
    void string(const std::string& text) override;
    std::string string() const override;

    /// Removes every domain.
    virtual void clear() = 0;
    /// Rebuilds the domain set from the subclass's own data.
    virtual void refresh() = 0;

    const Domains& domains() const { return _domains; }

    /// What record texts show in place of a stored password: "**********".
    static const std::string& passwordMask();

protected:
    Domains _domains;
};

} // namespace qel
