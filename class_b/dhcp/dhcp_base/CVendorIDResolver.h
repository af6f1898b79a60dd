// class_b/dhcp/dhcp_base/CVendorIDResolver.h
#pragma once
#include "class_b/dhcp/dhcp_base/CVendorID.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

#include <string>

namespace qel {

class COption;
class COptionInputContext;

/// Works out the vendor id of a container's contents from the container's context vendor id:
/// empty (unchanged), "<" tag paths of resolver options ">", "[" an expression "]", or a number.
class CVendorIDResolver {
public:
    /// The root option is the root of the input in progress (searched for DHCPv4 resolver
    /// options outside the container's chain).
    CVendorIDResolver(const COption* container, const COption* root)
        : _container(container), _root(root) {}
    virtual ~CVendorIDResolver();

    CVendorID find(const CVendorID& current);
    /// Pushes the vendor id of the container's contents (find under the id in force) on the
    /// read's stack and returns it; a container without a context vendor id pushes the id in
    /// force again without resolving anything. The id stays valid until it is popped.
    static const CVendorID& push(const COption& container, COptionInputContext& context);

    bool _isTagpath(const std::string& text, CVendorID& result, const CVendorID& current);
    bool _isExpression(const std::string& text, CVendorID& result);
    bool _isNumber(const std::string& text, CVendorID& result);
    CVendorID _resolveVendorIDOption(COptionPtr option);

private:
    const COption* _container;
    const COption* _root;
    /// Whether a resolver option holding 0 gives the standard vendor id 0, which holds no
    /// vendor's definitions, instead of failing.
    bool _keepsReserved = false;
};

} // namespace qel
