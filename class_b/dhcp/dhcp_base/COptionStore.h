// class_b/dhcp/dhcp_base/COptionStore.h
#pragma once
#include "class_b/dhcp/dhcp_base/CStorageOptions.h"

#include <string>

namespace qel {

/// The top-level set of options of a packet, relay layer, binding or reply, with its name and
/// the text prefix of its line form ("option " name " = " value, one line per option) and its
/// JSON form {"protocol": family, "data": [...]}.
class COptionStore : public COptionTopEncoded {
public:
    COptionStore(CDHCPContext* context, const std::string& name, const std::string& prefix);
    /// The code-12 part; the name and prefix start empty.
    COptionStore(const COptionStore& other);
    ~COptionStore() override;

    using COptionTopEncoded::json;
    using COptionTopEncoded::string;
    /// Reads lines into the store: "name = value" adds, "-name" removes.
    void string(const std::string& text) override;
    /// The same for configuration input, where expression values are allowed.
    void string(const std::string& text, bool configuration);
    std::string string() const override;
    /// As string, but a failure is reported to the thread's exception facade, not thrown.
    void fromString(const std::string& text) override;
    /// A copy with its own members, in the target context.
    COptionPtr clone(CDHCPContext* context, COption* parent) const override;
    void json(const std::string& text) override;
    std::string json() const override;
    std::string name() const override { return _name; }

    COptionPtr clone(CDHCPContext* context) const;
    const std::string& textPrefix() const { return _prefix; }

private:
    /// The name of a member: its own definition's, else the catalogue's for its tag.
    std::string _memberName(const COption& member) const;

    std::string _prefix;
    std::string _name;
};

} // namespace qel
