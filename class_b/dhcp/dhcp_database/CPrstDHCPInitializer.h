// class_b/dhcp/dhcp_database/CPrstDHCPInitializer.h
#pragma once
#include "class_a/prst_generic/CPrstGenericInitializer.h"

namespace qel {

class CPrstDHCPContext;

/// Makes one thread ready for the generic and DHCP persistent classes of one DHCP context:
/// the DHCP meta factory and controller, the thread's session connected with the schema
/// version, a proxy per described table, the listed classes registered by the registry of
/// the context's protocol family, and the type names and table codes left with the session.
/// Everything it makes belongs to the calling thread.
class CPrstDHCPInitializer : public qel::CPrstGenericInitializer {
public:
    CPrstDHCPInitializer() = default;
    /// Clears the context's session of this thread when it is this initializer's.
    ~CPrstDHCPInitializer() override;

    /// Modes as the generic initializer's; mode 0 lists the generic and the DHCP classes.
    /// The context is the persistence part of a CPrstDHCPContext.
    qel::CPrstDBSession* init(qel::CPrstContext* context, int32_t registrationMode,
                              int32_t proxyOpenMode, int32_t schemaVersion,
                              bool sharedConnections, ClassNames classNames) override;

    /// The DHCP class names in registration order.
    static const ClassNames& dhcpClassNames();
    /// The DHCP object type names.
    static const ClassNames& dhcpTypeNames();
    /// The object type name of a DHCP or generic class name; empty when it has none.
    static std::string typeName(const std::string& className);

    void buildProxyArgs(CPrstDHCPContext* context, std::vector<qel::CPrstProxyArgs>& arguments,
                        const ClassNames& classNames) const;
    static void buildTableCodes(qel::CStringMap& codes, CPrstDHCPContext* context);
    static void _addClassNames(ClassNames& names);
    static void _addTypeNames(ClassNames& names);
    static void _buildTypeCodes(qel::CStringMap& meanings);

private:
    void _createSession(CPrstDHCPContext* context, int32_t schemaVersion, bool sharedConnections);

    CPrstDHCPContext* _dhcpContext = nullptr;
};

} // namespace qel
