// class_a/prst_generic/CPrstGenericInitializer.cpp
#include "class_a/prst_generic/CPrstGenericInitializer.h"

#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstBatch.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstDomainGroup.h"
#include "class_a/prst_generic/CPrstGenericClassNames.h"
#include "class_a/prst_generic/CPrstProbe.h"
#include "class_a/prst_generic/CPrstSchemas.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CStringMap.h"

#include <algorithm>
#include <mutex>
#include <type_traits>

namespace qel {

CPrstGenericInitializer::~CPrstGenericInitializer() {
    // A registry that close did not release goes while its root session still lives, and a
    // context not cleared by close keeps no pointer to what goes here.
    if (_metaFactory.get() != nullptr)
        _metaFactory.get()->releaseAbstractFactory();
    _clearContext();
    _session.reset();
    _metaFactory = nullptr;
}

void CPrstGenericInitializer::_clearContext() {
    if (_context == nullptr)
        return;
    if (_context->controller() == _controller)
        _context->setController(nullptr);
    if (_context->session() == _session.get())
        _context->setSession(nullptr);
    _context = nullptr;
}

void CPrstGenericInitializer::setSession(std::unique_ptr<CPrstDBSession> session) {
    _session = std::move(session);
}

void CPrstGenericInitializer::_defaultClassNames(ClassNames& names) {
    for (const char* name :
         {"CPrstSecuredObjectImpl", "CPrstDeviceAccount", "CPrstUserAccount", "CPrstDomain",
          "CPrstDomainGroup", "CPrstDeviceAccessControl", "CPrstUserAccessControl", "CPrstKeyValue",
          "CPrstSQLQuery", "CPrstSQLQueryGroup", "CPrstSNMPQuery", "CPrstSNMPQueryGroup",
          "CPrstCapability", "CPrstRole"})
        names.push_back(name);
}

void CPrstGenericInitializer::_typeNames(ClassNames& names) {
    for (const CPrstGenericClassNames::Names& n : CPrstGenericClassNames::all())
        if (!n.typeName.empty())
            names.push_back(n.typeName);
}

void CPrstGenericInitializer::_tableAliases(CStringMap& aliases, CPrstContext*) {
    static const std::pair<const char*, const char*> pairs[] = {
        {"qel_domains", "D"},
        {"qel_domain_groups", "DG"},
        {"qel_domain_name_id", "DN"},
        {"qel_domain_id", "DI"},
        {"qel_domain_mships", "DM"},
        {"qel_address", "I"},
        {"qel_secured_object", "SC"},
        {"qel_accounts", "A"},
        {"qel_access_control", "AC"},
        {"qel_user_accounts", "UA"},
        {"qel_user_access_control", "UAC"},
        {"qel_keyvalues", "KV"},
        {"qel_sql_query", "SQ"},
        {"qel_sql_arg", "SQA"},
        {"qel_sql_target", "SQT"},
        {"qel_query_groups", "SQG"},
        {"qel_snmp_query", "NQ"},
        {"qel_snmp_groups", "NQG"},
        {"qel_capability", "CP"},
        {"qel_roles", "UR"},
    };
    for (const auto& [table, alias] : pairs)
        aliases.set(table, alias);
}

void CPrstGenericInitializer::_aliasTypes(CStringMap& meanings) {
    static const std::pair<const char*, const char*> pairs[] = {
        {"T", "<Applies to current first-class object>"},
        {"D", "domain"},
        {"DG", "domain_group"},
        {"DN", "domain_name"},
        {"DI", "domain_id"},
        {"DM", "domain_memberships"},
        {"I", "ip_address"},
        {"SC", "secured_object"},
        {"A", "account"},
        {"AC", "access_control"},
        {"UA", "user_account"},
        {"UAC", "user_access_control"},
        {"KV", "keyvalue"},
        {"SQ", "sql_query"},
        {"SQA", "sql_query_arguments"},
        {"SQT", "sql_query_target_classes"},
        {"SQG", "sql_query_group"},
        {"NQ", "snmp_query"},
        {"NQG", "snmp_query_group"},
        {"CP", "capability"},
        {"UR", "user_role"},
    };
    for (const auto& [alias, meaning] : pairs)
        meanings.set(alias, meaning);
}

void CPrstGenericInitializer::_registerSchemas(CPrstContext*,
                                               std::vector<CPrstProxyArgs>& arguments,
                                               const ClassNames& classNames) const {
    ClassNames generic;
    _defaultClassNames(generic);
    CMasterController* master = _controller->masterController();
    const std::string databasePath = master->databasePath();
    const std::string storagePath = master->storagePath();
    for (const std::string& name : classNames)
        if (std::find(generic.begin(), generic.end(), name) != generic.end())
            CPrstSchemas::appendProxyArgs(name, "", databasePath, storagePath, _session.get(),
                                          arguments);
}

void CPrstGenericInitializer::_passNameMap(const CStringMap& aliases) {
    _session->setSchemaMap(aliases);
}

void CPrstGenericInitializer::_openSession(CPrstContext* context, int32_t schemaVersion,
                                           bool sharedConnections) {
    setMetaFactory(new CGenericMetaAbstractFactory(
        std::unique_ptr<CPrstController>(context->controller()), context));
    _controller = (*_metaFactory)->controller();
    setSession((*_metaFactory)->createSession());
    context->setSession(_session.get());
    _context = context;
    _session->open(schemaVersion, sharedConnections);
}

void CPrstGenericInitializer::_createAbstractFactory(CPrstContext* context,
                                                     const std::vector<CPrstProxyArgs>& arguments,
                                                     const ClassNames& classNames,
                                                     int32_t proxyOpenMode) {
    // A derived initializer that opened its own session hands its context over here.
    if (_context == nullptr)
        _context = context;
    _controller->metaFactory()->createAbstractFactory(arguments, classNames, proxyOpenMode,
                                                      _session.get());
}

CPrstDBSession* CPrstGenericInitializer::init(CPrstContext* context, int32_t registrationMode,
                                              int32_t proxyOpenMode, int32_t schemaVersion,
                                              bool sharedConnections, ClassNames classNames) {
    if ((registrationMode == 2) == classNames.empty() || context == nullptr ||
        context->controller() == nullptr || _metaFactory.get() != nullptr)
        QEL_THROW(CException, "CPrstGenericInitializer::init",
                  CMessage("Cannot execute persistent object initializer."),
                  CMessage("Internal error."));
    _openSession(context, schemaVersion, sharedConnections);
    CStringMap aliases;
    _tableAliases(aliases, context);
    _passNameMap(aliases);
    if (registrationMode == 0)
        _defaultClassNames(classNames);
    std::vector<CPrstProxyArgs> arguments;
    _registerSchemas(context, arguments, classNames);
    _createAbstractFactory(context, arguments, classNames, proxyOpenMode);
    ClassNames typeNames;
    _typeNames(typeNames);
    _session->setClassNames(typeNames);
    CStringMap meanings;
    _aliasTypes(meanings);
    _session->setClassAbbreviations(meanings);
    if (registrationMode == 0)
        storeBuiltIns();
    return _session.get();
}

namespace {
// Stores the built-in record that `init` fills unless `exists` finds it; a commit that fails
// while another writer stored the record first is no failure.
template <class T, class EXISTS>
bool storeBuiltIn(CPrstContext* context, CPrstDBSession* session, const std::string& table,
                  void (T::*init)(), EXISTS exists) {
    if (exists())
        return false;
    std::unique_ptr<T> made(
        CPrstUserClassFactory<T>(session).createNew(T::prstClassName(), table, 0, new T(context)));
    ((*made).*init)();
    made->setModTime(CPrstGenericInitializer::builtInTime());
    made->setStampsModTime(false);
    // In the group "All", as a domain's text form stores it on a peer (where groups are kept).
    if constexpr (std::is_same_v<T, CPrstDomain>) {
        if (session->abstractFactory()->hasPrototype(CPrstDomainGroup::prstClassName())) {
            auto all = made->findGroup(CDomainGroupID::all());
            if (all.get() != nullptr)
                made->addToGroup(all, true);
        }
    }
    try {
        made->commit(kPrstArgument, kPrstDBMode);
    } catch (const CException&) {
        made.reset();
        if (!exists())
            throw;
        return false;
    }
    return true;
}
} // namespace

int32_t CPrstGenericInitializer::storeBuiltIns() {
    if (_session == nullptr || _context == nullptr || _session->abstractFactory() == nullptr)
        QEL_THROW(CException, "CPrstGenericInitializer::storeBuiltIns",
                  CMessage("Cannot store the built-in domains and groups."),
                  CMessage("The initializer has no open session."));
    return storeBuiltIns(_context, _session.get());
}

int32_t CPrstGenericInitializer::storeBuiltIns(CPrstContext* context, CPrstDBSession* session) {
    if (session == nullptr || context == nullptr || session->abstractFactory() == nullptr)
        QEL_THROW_STATIC(CException, "CPrstGenericInitializer::storeBuiltIns",
                         CMessage("Cannot store the built-in domains and groups."),
                         CMessage("No open session was given."));
    // One set-up at a time: a racing one would take keys for the records its commit then
    // loses, leaving them other keys than a peer's database gives them.
    static std::mutex storing;
    const std::lock_guard<std::mutex> lock(storing);
    CPrstAbstractFactory* registry = session->abstractFactory();
    int32_t written = 0;
    if (registry->hasPrototype(CPrstDomainGroup::prstClassName())) {
        const std::string& table = CPrstDomainGroup::groupsTable();
        for (const auto& [id, init] :
             {std::pair<int32_t, void (CPrstDomainGroup::*)()>{0, &CPrstDomainGroup::initAll},
              {1, &CPrstDomainGroup::initOperators},
              {2, &CPrstDomainGroup::initDeviceSpecific}}) {
            const auto exists = [&, id = id] {
                CPrstDomainGroup probe(context, CPrstProbe<CPrstDomainGroup>::fresh(table), true);
                return !CPrstBatch<CPrstDomainGroup>(probe.selectByID(CDomainGroupID(id))).empty();
            };
            written += storeBuiltIn(context, session, table, init, exists) ? 1 : 0;
        }
    }
    if (registry->hasPrototype(CPrstDomain::prstClassName())) {
        const std::string& table = CPrstDomain::domainsTable();
        for (const auto& [id, init] :
             {std::pair<int32_t, void (CPrstDomain::*)()>{0, &CPrstDomain::initAdministrators},
              {1, &CPrstDomain::initObservers},
              {2, &CPrstDomain::initAllDevices}}) {
            const auto exists = [&, id = id] {
                CPrstDomain probe(context, CPrstProbe<CPrstDomain>::fresh(table), true);
                return !CPrstBatch<CPrstDomain>(probe.selectByOID(id, kPrstDBMode)).empty();
            };
            written += storeBuiltIn(context, session, table, init, exists) ? 1 : 0;
        }
    }
    return written;
}

bool CPrstGenericInitializer::isUntouchedBuiltIn(const std::string& recordClass, int32_t oid,
                                                 const CTimeT& modTime) {
    // The built-in groups' and domains' ids are 0, 1 and 2.
    return (recordClass == "domain" || recordClass == "domain_group") && oid >= 0 && oid <= 2 &&
           modTime == builtInTime();
}

void CPrstGenericInitializer::close() {
    if (_controller != nullptr && _controller->metaFactory() != nullptr)
        _controller->metaFactory()->releaseAbstractFactory();
    _clearContext();
    if (_session != nullptr)
        _session->close();
}

} // namespace qel
