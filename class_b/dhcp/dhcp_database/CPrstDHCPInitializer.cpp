// class_b/dhcp/dhcp_database/CPrstDHCPInitializer.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCPInitializer.h"

#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/prst_generic/CPrstGenericClassNames.h"
#include "class_a/prst_generic/CPrstSchemas.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CStringMap.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPMetaAbstractFactory.h"

#include <algorithm>

namespace qel {

namespace {

// Class name, object type name (empty for none), in registration order.
const std::pair<const char*, const char*> kClasses[] = {
    {"CPrstPkt", "historical_packet"},
    {"CPolicyRecord", "policy"},
    {"CPrstOptionAttributes", "option"},
    {"CPrstVendorAttributes", "vendor_class"},
    {"CPrstAddressPool", "address_pool"},
    {"CPrstNetworkPool", "network_pool"},
    {"CPrstAddressBinding", "address_binding"},
    {"CPrstNetworkBinding", "network_binding"},
    {"CPrstAddressPending", "address_pending"},
    {"CPrstNetworkPending", "network_pending"},
    {"CPrstRule", "rule"},
    {"CPrstReplicatePeer", "replicate_peer"},
    {"CPrstFailoverPeer", "failover_peer"},
    {"CPrstAPoolMark", ""},
    {"CPrstNPoolMark", ""},
    {"CPrstFAddressBinding", "failover_address_binding"},
    {"CPrstFNetworkBinding", "failover_network_binding"},
};

// Table base name, whether it carries the family digit, code.
struct TableCode {
    const char* table;
    // True when the family's text is appended to the table name: with the text "4", "dhcp_pkts" is
    // entered as "dhcp_pkts4", while "dhcp_address_range" is entered as it stands.
    bool family;
    const char* code;
};
const TableCode kTableCodes[] = {
    {"dhcp_abindings", true, "AB"},      {"dhcp_nbindings", true, "NB"},
    {"dhcp_apools", true, "AP"},         {"dhcp_npools", true, "NP"},
    {"dhcp_policies", true, "P"},        {"dhcp_option_attr", true, "O"},
    {"dhcp_element_attr", true, "EA"},   {"dhcp_address_range", false, "IR"},
    {"dhcp_exc_addr_range", false, "ER"}, {"dhcp_vendor_attr", true, "VC"},
    {"dhcp_apool_marks", true, "APM"},   {"dhcp_npool_marks", true, "NPM"},
    {"dhcp_pkts", true, "PP"},           {"dhcp_afbindings", true, "FAB"},
    {"dhcp_nfbindings", true, "FNB"},    {"qel_rule", true, "R"},
    {"qel_rep_peers", false, "RP"},      {"qel_fail_peer", true, "FP"},
};

// Joined to kTableCodes by the code: "dhcp_exc_addr_range" gives ER there, and ER gives
// "exclusive_address_range" here. A code added to one table needs its row in the other, or the
// session cannot name the type of that table's records.
const std::pair<const char*, const char*> kCodeTypes[] = {
    {"AB", "address_binding"},   {"NB", "network_binding"},
    {"AP", "address_pool"},      {"NP", "network_pool"},
    {"P", "policy"},             {"O", "option"},
    {"EA", "element_attributes"}, {"IR", "address_range"},
    {"ER", "exclusive_address_range"}, {"VC", "vendor_class"},
    {"APM", "address_pool_mark"}, {"NPM", "network_pool_mark"},
    {"R", "rule"},               {"RP", "replicate_peer"},
    {"FP", "failover_peer"},     {"PP", "historical_packet"},
    {"FAB", "failover_address_binding"}, {"FNB", "failover_network_binding"},
};

// Ends init with a fixed first message and the reason as the second. It does not return, so code
// after a call may rely on the condition that was checked.
[[noreturn]] void initFailure(const char* reason) {
    QEL_THROW_STATIC(qel::CException, "CPrstDHCPInitializer::init",
                     qel::CMessage("Cannot execute persistent object initializer."),
                     qel::CMessage(reason));
}

} // namespace

CPrstDHCPInitializer::~CPrstDHCPInitializer() {
    // The context may have been given another session since init, and that one must stay. The test
    // for null skips the case where neither side has a session. The context is read here, so it
    // must outlive this initializer.
    if (_dhcpContext != nullptr && _dhcpContext->session() == session() && session() != nullptr)
        _dhcpContext->setSession(nullptr);
}

const CPrstDHCPInitializer::ClassNames& CPrstDHCPInitializer::dhcpClassNames() {
    static const ClassNames names = [] {
        ClassNames n;
        for (const auto& [name, type] : kClasses)
            n.push_back(name);
        return n;
    }();
    return names;
}

// Leaves out the classes with an empty type, the two pool marks, so 17 classes give 15 types.
// Positions therefore do not match those in dhcpClassNames: CPrstFAddressBinding has index 15
// there, and its type has index 13 here.
const CPrstDHCPInitializer::ClassNames& CPrstDHCPInitializer::dhcpTypeNames() {
    static const ClassNames names = [] {
        ClassNames n;
        for (const auto& [name, type] : kClasses)
            if (*type != '\0')
                n.push_back(type);
        return n;
    }();
    return names;
}

// The DHCP table is asked first and its answer is final, even when empty: "CPrstAPoolMark" gives
// an empty string without a look at the generic names.
std::string CPrstDHCPInitializer::typeName(const std::string& className) {
    for (const auto& [name, type] : kClasses)
        if (className == name)
            return type;
    return qel::CPrstGenericClassNames::typeName(className);
}

void CPrstDHCPInitializer::_addClassNames(ClassNames& names) {
    _defaultClassNames(names);
    for (const std::string& name : dhcpClassNames())
        names.push_back(name);
}

void CPrstDHCPInitializer::_addTypeNames(ClassNames& names) {
    _typeNames(names);
    for (const std::string& name : dhcpTypeNames())
        names.push_back(name);
}

void CPrstDHCPInitializer::buildTableCodes(qel::CStringMap& codes, CPrstDHCPContext* context) {
    _tableAliases(codes, context == nullptr ? nullptr : &context->prstContext());
    const std::string family = context->protocolFamily().text();
    // The key is the full table name and the value its code, the reverse of the direction in
    // _buildTypeCodes, where the code is the key.
    for (const TableCode& t : kTableCodes)
        codes.set(std::string(t.table) + (t.family ? family : std::string()), t.code);
}

void CPrstDHCPInitializer::_buildTypeCodes(qel::CStringMap& meanings) {
    _aliasTypes(meanings);
    for (const auto& [code, type] : kCodeTypes)
        meanings.set(code, type);
}

// Needs the controller and the session, so _createSession must have run before. The base class
// adds its arguments first; the loop then adds those of the listed DHCP classes, in the order of
// classNames, and passes over names that are not DHCP classes.
void CPrstDHCPInitializer::buildProxyArgs(CPrstDHCPContext* context,
                                          std::vector<qel::CPrstProxyArgs>& arguments,
                                          const ClassNames& classNames) const {
    _registerSchemas(&context->prstContext(), arguments, classNames);
    CMasterController* master = controller()->masterController();
    const std::string family = context->protocolFamily().text();
    const ClassNames& dhcp = dhcpClassNames();
    for (const std::string& name : classNames)
        if (std::find(dhcp.begin(), dhcp.end(), name) != dhcp.end())
            qel::CPrstSchemas::appendProxyArgs(name, family, master->databasePath(),
                                               master->storagePath(), session(), arguments);
}

// The order matters: the meta factory makes the controller and records it in the context, the
// session is made with that controller, and the session is opened last, once the configuration has
// settled the schema version.
void CPrstDHCPInitializer::_createSession(CPrstDHCPContext* context, int32_t schemaVersion,
                                          bool sharedConnections) {
    CMasterController* master = context->masterController();
    auto* meta = new CPrstDHCPMetaAbstractFactory(master, context);
    setMetaFactory(meta);
    setController(meta->controller());
    setSession(meta->createSession());
    context->setSession(session());
    // Set before the session is opened, so that if open throws, the destructor can still take this
    // session out of the context.
    _dhcpContext = context;
    master->beforeConfigRead();
    // The caller's version serves as the default and passes through the unsigned type and back
    // unchanged: -1 becomes 4294967295 and then -1 again.
    const uint32_t configured =
        master->config()->getULongOr("system.db.schema.version",
                                     static_cast<uint32_t>(schemaVersion));
    const auto version = static_cast<int32_t>(configured);
    // The configured version wins over the caller's. With 7 configured and 5 passed in, the
    // session opens with 7 and a debug line is written if there is a logger.
    if (version != schemaVersion) {
        if (qel::CILogger* logger = master->logger())
            logger->log(qel::CException::Debug,
                        qel::CMessage("Configured schema version %1 is overriding application "
                                      "schema version %2.")
                            << version << schemaVersion,
                        0);
    }
    session()->open(version, sharedConnections);
}

qel::CPrstDBSession* CPrstDHCPInitializer::init(qel::CPrstContext* context,
                                                int32_t registrationMode, int32_t proxyOpenMode,
                                                int32_t schemaVersion, bool sharedConnections,
                                                ClassNames classNames) {
    CPrstDHCPContext* dhcp = CPrstDHCPContext::fromPrstContext(context);
    // The first test ties the list to the mode: mode 2 needs a list with names, and every other
    // mode needs an empty one. Mode 0 with one name gives false == false, which is true, and so
    // fails. The last test allows one set-up per initializer, since the meta factory is kept from
    // then on.
    if ((registrationMode == 2) == classNames.empty() || dhcp == nullptr ||
        dhcp->masterController() == nullptr || metaFactory().get() != nullptr)
        initFailure("Invalid arguments.");
    _createSession(dhcp, schemaVersion, sharedConnections);
    qel::CStringMap codes;
    buildTableCodes(codes, dhcp);
    _passNameMap(codes);
    // The list is known to be empty here, so mode 0 registers the generic names followed by the
    // DHCP names and nothing else.
    if (registrationMode == 0)
        _addClassNames(classNames);
    std::vector<qel::CPrstProxyArgs> arguments;
    buildProxyArgs(dhcp, arguments, classNames);
    const int family = dhcp->protocolFamily().value();
    // Checked before the registry is made, as there is one for families 4 and 6 only. The session
    // is already open by now; the context lets go of it when this initializer is destroyed.
    if (family != 4 && family != 6)
        initFailure("Unknown protocol family.");
    _createAbstractFactory(context, arguments, classNames, proxyOpenMode);
    // The session gets the full list of type names in every mode, even when classNames registers
    // only a few classes.
    ClassNames typeNames;
    _addTypeNames(typeNames);
    session()->setClassNames(typeNames);
    qel::CStringMap meanings;
    _buildTypeCodes(meanings);
    session()->setClassAbbreviations(meanings);
    if (registrationMode == 0)
        storeBuiltIns();
    // The initializer keeps the session and the context points to it too, so the caller must not
    // delete it.
    return session();
}

} // namespace qel
