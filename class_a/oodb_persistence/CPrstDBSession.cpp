// class_a/oodb_persistence/CPrstDBSession.cpp
#include "class_a/oodb_persistence/CPrstDBSession.h"

#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb_persistence/CIDBFacadeFactory.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstException.h"

#include <algorithm>
#include <utility>

namespace qel {

namespace {

std::string joined(const std::deque<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty())
            text += ", ";
        text += name;
    }
    return text;
}

} // namespace

CPrstDBSession::CPrstDBSession(std::string databasePath, CPrstController* controller, int32_t kind,
                               int32_t prepareMode)
    : _controller(controller), _databasePath(std::move(databasePath)), _prepareMode(prepareMode),
      _kind(kind) {
    _adoptControllerFacade();
}

CPrstDBSession::~CPrstDBSession() = default;

void CPrstDBSession::_adoptControllerFacade() {
    if (!_facade.isValid() && _controller != nullptr && _controller->hasFacade())
        _facade = _controller->facade();
}

void CPrstDBSession::open(int32_t schemaVersion, bool sharedConnections) {
    _schemaVersion = schemaVersion;
    _open = true;
    _sharedConnections = sharedConnections;
    _connectToOodb(sharedConnections);
}

void CPrstDBSession::_connectToOodb(bool sharedConnections) {
    if (_controller->hasFacade()) {
        _adoptControllerFacade();
        return;
    }
    _controller->setFacade(_findDatabaseFacade());
    _facade = _controller->facade();
    const std::string name = _controller->databaseName();
    if (!_facade->initDatabase(name, _databasePath, _schemaVersion, sharedConnections)) {
        // The facade's own account where it gives one (a server it cannot reach).
        const std::string why = _facade->lastFailure();
        QEL_THROW(CDBException<12>, "CPrstDBSession::_connectToOodb",
                  CMessage("Unable to initialize database '%1'.") << name,
                  why.empty() ? CMessage("The operation failed.") : CMessage("%1") << why);
    }
    _controller->configureFacade();
}

std::unique_ptr<CIDBFacade> CPrstDBSession::_findDatabaseFacade() {
    CMasterController* master = _controller->masterController();
    const CMasterController::PluginList plugins =
        master->findPlugins(CIDBFacadeFactory::interfaceName());
    for (CPlugin* plugin : plugins) {
        // The list names the plug-ins that say they implement the interface.
        auto* factory = dynamic_cast<CIDBFacadeFactory*>(plugin);
        if (factory == nullptr)
            continue;
        std::unique_ptr<CIDBFacade> facade = factory->facade();
        if (facade != nullptr)
            return facade;
        break;
    }
    const CMessage missing("Unable to find a database plugin to support primary storage.");
    if (CILogger* logger = master->logger())
        logger->log(CException::Error, missing, 0);
    QEL_THROW(CDBException<12>, "CPrstDBSession::_findDatabaseFacade",
              CMessage("Unable to initialize database '%1'.") << _controller->databaseName(),
              missing);
}

void CPrstDBSession::close() {
    if (!_open)
        QEL_THROW(CDBException<12>, "CPrstDBSession::close",
                  CMessage("Failed to close a database session."), CMessage("Internal error."));
    _disconnectFromOodb();
}

void CPrstDBSession::_disconnectFromOodb() {
    if (!_controller->hasFacade())
        QEL_THROW(CDBException<14>, "CPrstDBSession::_disconnectFromOodb",
                  CMessage("Unable to close the database connection to '%1'.")
                      << _controller->databaseName(),
                  CMessage("The database is already closed."));
    _adoptControllerFacade();
    _facade->setMode(0);
    _facade->closeDatabase();
}

const CStringMap& CPrstDBSession::classAbbreviations() const {
    static const CStringMap none(false);
    return _classAbbreviations != nullptr ? *_classAbbreviations : none;
}

template <class PROXIES>
auto CPrstDBSession::_lowerBound(PROXIES& proxies, const std::string& prototype) {
    return std::lower_bound(proxies.begin(), proxies.end(), prototype,
                            [](const ProxyMap::value_type& entry, const std::string& name) {
                                return entry.first < name;
                            });
}

CPrstDBSession::ProxyMap::const_iterator
CPrstDBSession::findProxy(const std::string& prototype) const {
    const size_t last = _lastFound.load(std::memory_order_relaxed);
    if (last < _proxies.size() && _proxies[last].first == prototype)
        return _proxies.begin() + static_cast<std::ptrdiff_t>(last);
    const auto it = _lowerBound(_proxies, prototype);
    if (it == _proxies.end() || it->first != prototype)
        return _proxies.end();
    _lastFound.store(static_cast<size_t>(it - _proxies.begin()), std::memory_order_relaxed);
    return it;
}

CPrstDBProxy* CPrstDBSession::operator[](const std::string& prototype) const {
    const auto it = findProxy(prototype);
    if (it == _proxies.end())
        QEL_THROW(CPrstException<14>, "CPrstDBSession::operator[]",
                  CMessage("Cannot find a database proxy for prototype '%1'.") << prototype,
                  CMessage("No such proxy."));
    return it->second;
}

bool CPrstDBSession::insertProxy(const std::string& prototype, CPrstDBProxy* proxy) {
    if (_proxies.capacity() == 0)
        _proxies.reserve(kFirstProxies);
    const auto it = _lowerBound(_proxies, prototype);
    if (it != _proxies.end() && it->first == prototype)
        return false;
    _lastFound.store(kNotFound, std::memory_order_relaxed);
    _proxies.emplace(it, prototype, proxy);
    return true;
}

CPrstDBProxy* CPrstDBSession::removeProxy(const std::string& prototype) {
    const auto it = findProxy(prototype);
    if (it == _proxies.end())
        return nullptr;
    CPrstDBProxy* proxy = it->second;
    _lastFound.store(kNotFound, std::memory_order_relaxed);
    _proxies.erase(it);
    return proxy;
}

std::string CPrstDBSession::proxyNamesText() const {
    std::deque<std::string> names;
    for (const auto& entry : _proxies)
        names.push_back(entry.first);
    return joined(names);
}

bool CPrstDBSession::hasFacade() {
    _adoptControllerFacade();
    return _facade.isValid();
}

CDBFacadePtr CPrstDBSession::facade() {
    _adoptControllerFacade();
    if (!_facade.isValid())
        QEL_THROW(CDBException<12>, "CPrstDBSession::facade",
                  CMessage("Unable to reach database '%1'.") << _controller->databaseName(),
                  CMessage("The persistence set-up is not connected to a database."));
    return _facade;
}

void CPrstDBSession::setClassAbbreviations(const CStringMap& abbreviations) {
    _classAbbreviations = std::make_unique<CStringMap>(abbreviations);
}

void CPrstDBSession::setClassNames(const ClassNames& names) {
    if (_classNames == nullptr)
        _classNames = std::make_unique<ClassNames>(names);
    else
        *_classNames = names;
}

const CPrstDBSession::ClassNames& CPrstDBSession::classNames() const {
    static const ClassNames none;
    return _classNames != nullptr ? *_classNames : none;
}

bool CPrstDBSession::hasClass(const std::string& name) const {
    for (const std::string& entry : classNames())
        if (entry == name)
            return true;
    return false;
}

std::string CPrstDBSession::classNamesText() const {
    return joined(classNames());
}

void CPrstDBSession::setSchemaMap(const CStringMap& schema) {
    facade()->setSchemaMap(schema);
}

} // namespace qel
