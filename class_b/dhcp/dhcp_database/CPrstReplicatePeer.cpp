// class_b/dhcp/dhcp_database/CPrstReplicatePeer.cpp
#include "class_b/dhcp/dhcp_database/CPrstReplicatePeer.h"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CIPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/qel_text.h"
#include "class_b/dhcp/dhcp_database/CDHCPRecordText.h"
#include "class_b/dhcp/dhcp_database/CPeerSecret.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPController.h"
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace qel {

namespace {

const std::string& table() {
    return CPrstReplicatePeer::peersTable();
}

const char* const kSet = "CPrstReplicatePeer::string";
const std::string kFailed = "Failed to set a replication peer record from text.";
const std::string kFailedConsole = "Failed to set replicate peer record from text.";

} // namespace

CPrstReplicatePeer::CPrstReplicatePeer(CPrstDHCPContext* context, bool persistent)
    : CPersistentSecuredObject(context == nullptr ? nullptr : &context->prstContext(),
                               prstClassName(), false, table(), table(), persistent),
      _dhcpContext(context),
      _description("DESCRIPTION", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _target("TARGET", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _logDir("LOG_DIR", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _classes("CLASSES", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _consoleUser("CONSOLE_USER", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _consolePass("CONSOLE_PASS", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _hbMonitor("HBMONITOR", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _enabled("ENABLED", CDBFieldType::dbTypeBool(), table(), false, this) {
    setCascade(true);
}

// A stored record's columns load from its row.
template <class... BASE_ARGS>
CPrstReplicatePeer::CPrstReplicatePeer(std::in_place_t, CPrstDHCPContext* context,
                                       BASE_ARGS&&... base)
    : CPersistentSecuredObject(std::forward<BASE_ARGS>(base)...), _dhcpContext(context),
      _description("DESCRIPTION", CDBFieldType::dbTypeString(), table(), this),
      _target("TARGET", CDBFieldType::dbTypeString(), table(), this),
      _logDir("LOG_DIR", CDBFieldType::dbTypeString(), table(), this),
      _classes("CLASSES", CDBFieldType::dbTypeString(), table(), this),
      _consoleUser("CONSOLE_USER", CDBFieldType::dbTypeString(), table(), this),
      _consolePass("CONSOLE_PASS", CDBFieldType::dbTypeString(), table(), this),
      _hbMonitor("HBMONITOR", CDBFieldType::dbTypeString(), table(), this),
      _enabled("ENABLED", CDBFieldType::dbTypeBool(), table(), this) {
    setCascade(true);
}

CPrstReplicatePeer::CPrstReplicatePeer(CPrstDHCPContext* context, const qel::CPrstID& id,
                                       bool persistent)
    : CPrstReplicatePeer(std::in_place, context,
                         context == nullptr ? nullptr : &context->prstContext(), id, table(),
                         persistent) {}

CPrstReplicatePeer::CPrstReplicatePeer(qel::CPrstController* controller, const qel::CPrstID& id,
                                       int)
    : CPrstReplicatePeer(std::in_place, CPrstDHCPController::dhcpContextOf(controller), controller,
                         id, table(), true) {}

CPrstReplicatePeer::~CPrstReplicatePeer() = default;

const std::string& CPrstReplicatePeer::prstClassName() {
    static const std::string name("CPrstReplicatePeer");
    return name;
}

const std::string& CPrstReplicatePeer::objectTypeName() {
    static const std::string name("replicate_peer");
    return name;
}

const std::string& CPrstReplicatePeer::peersTable() {
    static const std::string name("qel_rep_peers");
    return name;
}

const std::string& CPrstReplicatePeer::passwordMask() {
    static const std::string mask("**********");
    return mask;
}

CMasterController* CPrstReplicatePeer::_master() const {
    if (_dhcpContext != nullptr && _dhcpContext->masterController() != nullptr)
        return _dhcpContext->masterController();
    return controller() == nullptr ? nullptr : controller()->masterController();
}

void CPrstReplicatePeer::setLogDir(const std::string& text) {
    if (!CReplicatePeerInfo::isSafeFolderName(text))
        QEL_THROW(qel::CException, "CPrstReplicatePeer::setLogDir",
                  CMessage("Cannot set the log folder of a replication peer record."),
                  CMessage("A log folder is one name of letters, digits, '.', '_' or '-', "
                           "neither '.' nor '..'."));
    _logDir.value(text);
}

std::string CPrstReplicatePeer::consolePass() const {
    return CPeerSecret::decrypt(_master(), _consolePass.value());
}

void CPrstReplicatePeer::setConsolePass(const std::string& text) {
    if (text == passwordMask())
        return;
    _consolePass.value(CPeerSecret::encrypt(_master(), text));
}

void CPrstReplicatePeer::_postConstruction(int32_t flag) {
    CPersistentSecuredObject::_postConstruction(flag);
    const std::string stored = _consolePass.value();
    if (isPrototypeInstance() || stored.empty() || CPeerSecret::isEncrypted(stored))
        return;
    _consolePass.value(CPeerSecret::encrypt(_master(), stored));
}

void CPrstReplicatePeer::commit(int32_t argument, int32_t mode) {
    if (isModified() && !isDeleted()) {
        constexpr int32_t page = qel::CPrstController::defaultBatchSize;
        auto* probe = dynamic_cast<CPrstReplicatePeer*>(
            dbSession()->abstractFactory()->prototypeObject(prstClassName()));
        // The folders the writer would use: a peer stored without one writes under its target.
        const std::string folder = CReplicatePeerInfo::logFolder(target(), logDir());
        std::string other;
        for (auto list = probe == nullptr ? nullptr
                                          : probe->selectAllGeneric(page, qel::kPrstInstanceMode,
                                                                    qel::kPrstDBMode);
             list != nullptr && !list->empty(); list = probe->fastSelectNext(page)) {
            const size_t read = list->size();
            for (CPrstReplicatePeer* stored : *list) {
                const std::unique_ptr<CPrstReplicatePeer> owned(stored);
                if (other.empty() && stored->oid() != oid() &&
                    CReplicatePeerInfo::logFolder(stored->target(), stored->logDir()) == folder)
                    other = stored->target();
            }
            if (!other.empty() || static_cast<int32_t>(read) < page)
                break;
        }
        if (!other.empty())
            QEL_THROW(qel::CException, "CPrstReplicatePeer::commit",
                      CMessage("Cannot commit record %1 of class %2.") << oid() << userClassName(),
                      CMessage("Replication peers '%1' and '%2' have the same log folder '%3'.")
                          << other << target() << folder);
    }
    CPersistentSecuredObject::commit(argument, mode);
}

bool CPrstReplicatePeer::hasCredentials() const {
    return !consoleUser().empty() || !_consolePass.value().empty();
}

std::string CPrstReplicatePeer::consolePassword() const {
    if (!hasCredentials())
        QEL_THROW(qel::CException, "CPrstReplicatePeer::consolePassword",
                  CMessage("Cannot log in to replication peer '%1'.") << target(),
                  CMessage("The peer has no console credentials."));
    return consolePass();
}

// The type names live with the thread's root session; a record's own session has none.
const qel::CPrstDBSession::ClassNames& CPrstReplicatePeer::_typeNames() const {
    if (controller() != nullptr && controller()->dbSession() != nullptr)
        return controller()->dbSession()->classNames();
    return dbSession()->classNames();
}

bool CPrstReplicatePeer::validClasses(const std::string& text) const {
    const auto& names = _typeNames();
    std::string rest = text;
    std::string entry;
    while (qel::qel_text::token(rest, ',', entry)) {
        qel::qel_text::trimLeftAny(entry, " !");
        if (entry != "*" && entry != "all" &&
            std::find(names.begin(), names.end(), entry) == names.end())
            return false;
    }
    return true;
}

qel::CGeneralPtr<qel::CQuerySpec> CPrstReplicatePeer::querySpec() const {
    qel::CGeneralPtr<qel::CQuerySpec> spec(new qel::CQuerySpec(130));
    spec.get()->add("TARGET", target());
    return spec;
}

void CPrstReplicatePeer::string(const std::string& text) {
    _set(CStringMap(text));
}

void CPrstReplicatePeer::_set(const CStringMap& map) {
    CDHCPRecordText::readOID(*this, map, kSet, kFailed);
    if (map.exists("description"))
        setDescription(map.get("description"));
    if (!map.exists("classes"))
        CDHCPRecordText::fail(kSet, kFailed, "Missing 'classes' key.");
    const std::string classes = map.get("classes");
    if (!classes.empty() && !validClasses(classes)) {
        std::vector<std::string> names(_typeNames().begin(), _typeNames().end());
        std::sort(names.begin(), names.end());
        std::string list;
        for (const std::string& name : names)
            list += (list.empty() ? "" : ", ") + name;
        QEL_THROW(qel::CPrstException<15>, kSet, CMessage(kFailed),
                  CMessage("Classes must be a set of '%1', '*' or ''.") << list);
    }
    setClasses(classes);
    if (!map.exists("target"))
        CDHCPRecordText::fail(kSet, kFailed, "Missing 'target' key.");
    setTarget(map.get("target"));
    const std::string logDir = map.getOr("logdir", "");
    if (logDir.empty())
        _logDir.value(CReplicatePeerInfo::safeFolderName(target()));
    else if (!CReplicatePeerInfo::isSafeFolderName(logDir))
        CDHCPRecordText::fail(kSet, kFailed,
                              "A log folder is one name of letters, digits, '.', '_' or '-', "
                              "neither '.' nor '..'.");
    else
        _logDir.value(logDir);
    if (!map.exists("console_user"))
        CDHCPRecordText::fail(kSet, kFailedConsole, "Missing 'console_user' key.");
    setConsoleUser(map.get("console_user"));
    if (!map.exists("console_pass"))
        CDHCPRecordText::fail(kSet, kFailedConsole, "Missing 'console_pass' key.");
    setConsolePass(map.get("console_pass"));
    if (!hasCredentials())
        CDHCPRecordText::fail(kSet, kFailedConsole, "The peer has no console credentials.");
    CDHCPRecordText::readDomains(*this, map);
    if (map.exists("enabled"))
        setEnabled(map.getBool("enabled"));
    if (map.exists("hb_monitor"))
        setHbMonitor(map.get("hb_monitor"));
    CDHCPRecordText::readModTime(*this, map, kSet, kFailed);
}

std::string CPrstReplicatePeer::string() const {
    CStringMap map(false);
    CDHCPRecordText::writeCommon(*this, map);
    map.set("description", description());
    map.set("classes", classes());
    map.set("target", target());
    map.set("logdir", logDir());
    map.set("console_user", consoleUser());
    map.set("console_pass", passwordMask());
    map.set("hb_monitor", hbMonitor());
    map.setBool("enabled", enabled());
    return CDHCPRecordText::join(map, "CPrstReplicatePeer::string",
                                 "Cannot write a replication peer record as text.");
}

CPrstReplicatePeer* CPrstReplicatePeer::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstReplicatePeer(_dhcpContext, id, persistent);
    if (_dhcpContext == nullptr)
        made->setContext(context());
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstReplicatePeer* CPrstReplicatePeer::_newInstance(bool persistent) {
    auto* made = new CPrstReplicatePeer(_dhcpContext, persistent);
    if (_dhcpContext == nullptr)
        made->setContext(context());
    return made;
}

template class CIPersistentObject<CPrstReplicatePeer>;
template class CFirstClassObject<CPrstReplicatePeer>;
template class CPersistentSecuredObject<CPrstReplicatePeer>;

} // namespace qel
