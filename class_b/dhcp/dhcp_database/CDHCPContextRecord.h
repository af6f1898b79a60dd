// class_b/dhcp/dhcp_database/CDHCPContextRecord.h
#pragma once
#include "class_a/oodb_persistence/CPrstID.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

#include <string>

namespace qel {

/// The root of a DHCP record interface: a single-level persistent record of BASE on the
/// persistence part of a DHCP persistence context, which it keeps. BASE is the first-class or
/// secured-object template of the interface. A copy keeps the source's context.
template <class BASE>
class CDHCPContextRecord : public BASE {
public:
    /// A new record of the class in the table.
    CDHCPContextRecord(CPrstDHCPContext* context, const std::string& className,
                       const std::string& table, bool persistent)
        : BASE(&context->prstContext(), className, false, table, table, persistent),
          _dhcpContext(context) {}
    /// The stored record of the identity.
    CDHCPContextRecord(CPrstDHCPContext* context, const qel::CPrstID& id, const std::string& table,
                       bool persistent)
        : BASE(&context->prstContext(), id, table, persistent), _dhcpContext(context) {}
    CDHCPContextRecord(const CDHCPContextRecord& other)
        : BASE(other), _dhcpContext(other._dhcpContext) {}
    CDHCPContextRecord& operator=(const CDHCPContextRecord&) = delete;
    ~CDHCPContextRecord() override = default;

    /// The DHCP context the record was built on.
    CPrstDHCPContext* dhcpContext() const { return _dhcpContext; }

private:
    CPrstDHCPContext* _dhcpContext;
};

} // namespace qel
