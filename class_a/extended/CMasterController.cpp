// class_a/extended/CMasterController.cpp
#include "class_a/extended/CMasterController.h"

#include "class_a/extended/CConfig.h"
#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CILogger.h"
#include "class_a/security/CBlowfish.h"
#include "class_a/standard/CDirEnt.h"
#include "class_a/standard/CGuard.h"
#include "class_a/standard/CStat.h"
#include "class_a/standard/qel_text.h"
#include "platform/DynamicLibrary.h"

#include <ace/Manual_Event.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace qel {

#ifndef QEL_DEFAULT_SHARED_KEY
#error "QEL_DEFAULT_SHARED_KEY must name the installation's default shared server key"
#endif

using Names = qel::CConfigNames;

namespace {

constexpr const char* kPluginPattern = "*.so";
constexpr uint64_t kMaxQueryKey = 256;
constexpr rlim_t kOpenFileLimit = 2048;

// Datagram query names begin with "query_" or "config_"; a zero byte ends the comparison.
bool hasQueryPrefix(const char* data, int64_t length) {
    if (data == nullptr)
        return false;
    return (length >= 6 && std::strncmp(data, "query_", 6) == 0) ||
           (length >= 7 && std::strncmp(data, "config_", 7) == 0);
}

std::string joinPath(const std::string& directory, const std::string& name) {
    return directory + "/" + name;
}

} // namespace

struct CMasterController::Event {
    ACE_Manual_Event event{0};
};

CMasterController::CMasterController()
    : _registry(false), _event(std::make_unique<Event>()), _sharedKey(16, "-"),
      _additions(new qel::CStringMap(false)),
      _taskRegistry(new CTaskRegistry) {}

CMasterController::~CMasterController() {
    while (!_facades.empty())
        delete _facades.pop();
}

int CMasterController::controllerCode() {
    return 6;
}

int CMasterController::start() {
    init();
    readConfig(config());
    config()->merge(storagePath());
    logger()->open();
    readSettings();
    loadKeys();
    loadPlugins(config());
    changeRoot(config());
    logLoadedPlugins();
    return 0;
}

CExceptionFacade* CMasterController::exceptionFacade() {
    if (!_facades.exists()) {
        auto facade = std::make_unique<CExceptionFacade>(this);
        _facades.insert(facade.get());
        facade.release();
    }
    return _facades.get();
}

CMasterController::TaskRegistryPtr CMasterController::taskRegistry() {
    return _taskRegistry;
}

std::string CMasterController::moduleFileName() {
    return qel::platform::executablePath();
}

std::string CMasterController::programDirectory() {
    std::lock_guard<std::recursive_mutex> guard(_pathLock);
    if (_programDirectory.empty()) {
        std::string path = moduleFileName();
        const auto slash = path.find_last_of('/');
        _programDirectory = slash == std::string::npos ? path : path.substr(0, slash);
    }
    return _programDirectory;
}

std::string CMasterController::storagePath() {
    std::lock_guard<std::recursive_mutex> guard(_pathLock);
    if (_storagePath.empty()) {
        beforeConfigRead();
        const std::string fallback = programDirectory();
        _storagePath = config()->getOr(Names::keySystemStoragePath(), fallback);
    }
    return _storagePath;
}

std::string CMasterController::pluginDirectory() {
    std::lock_guard<std::recursive_mutex> guard(_pathLock);
    if (_pluginDirectory.empty())
        _pluginDirectory = joinPath(programDirectory(), "plugins");
    return _pluginDirectory;
}

std::string CMasterController::extraDirectoryA() {
    std::lock_guard<std::recursive_mutex> guard(_pathLock);
    if (_extraDirectoryA.empty())
        _extraDirectoryA = programDirectory();
    return _extraDirectoryA;
}

std::string CMasterController::extraDirectoryB() {
    std::lock_guard<std::recursive_mutex> guard(_pathLock);
    if (_extraDirectoryB.empty())
        _extraDirectoryB = programDirectory();
    return _extraDirectoryB;
}

std::string CMasterController::databasePath() {
    std::lock_guard<std::recursive_mutex> guard(_pathLock);
    if (_databasePath.empty()) {
        beforeConfigRead();
        if (config()->exists(Names::keySystemDbPath())) {
            beforeConfigRead();
            const std::string value = config()->get(Names::keySystemDbPath());
            // An absolute folder stands as it is; anything else lies in the program's folder.
            _databasePath =
                !value.empty() && value[0] == '/' ? value : joinPath(programDirectory(), value);
        } else {
            _databasePath = storagePath();
        }
    }
    return _databasePath;
}

void CMasterController::init() {
    std::vector<char> name(512, '\0');
    if (::gethostname(name.data(), name.size() - 1) != 0)
        _hostName = "<unknown>";
    else
        _hostName = name.data();
}

int CMasterController::fini() {
    return 0;
}

void CMasterController::readConfig(ConfigPtr config) {
    if (!config->load(std::string())) {
        const int code = errno;
        if (code == EINVAL)
            QEL_THROW(CException, "CMasterController::readConfig",
                      CMessage("Failed to read configuration file '%1'.") << config->fileName(),
                      CMessage("Not a regular file."));
        if (code == EFBIG)
            QEL_THROW(CException, "CMasterController::readConfig",
                      CMessage("Failed to read configuration file '%1'.") << config->fileName(),
                      CMessage("The file is longer than %1 bytes.")
                          << static_cast<uint64_t>(qel::CConfig::kMaxFileBytes));
        QEL_THROW_SYSTEM(CException, "CMasterController::readConfig",
                         CMessage("Failed to read configuration file '%1'.") << config->fileName(),
                         code);
    }
}

void CMasterController::openLogger() {
    logger()->open();
}

void CMasterController::readSettings() {
    _serverIndex = config()->getLongOr(Names::keySystemIndex(), 0);
    programDirectory();
    storagePath();
    extraDirectoryB();
    pluginDirectory();
    extraDirectoryA();
    const std::string file = config()->getOr(Names::keySystemMsgFile(), "");
    if (!file.empty()) {
        _messageStore.setLocales(config()->getOr(Names::keySystemMsgLocale(), "en_US"));
        _messageStore.execute(storagePath(), file);
    }
}

void CMasterController::loadKeys() {
    checkKeys();
    makeKeys();
}

void CMasterController::checkKeys() {
    beforeConfigRead();
    const std::string file =
        config()->getOr(Names::keyRconsolePrivateKeyFile(), Names::defaultPrivateKeyFile());
    beforeConfigRead();
    const std::string fallback = storagePath();
    const std::string directory = config()->getOr(Names::keyRconsolePrivateKeyPath(), fallback);
    // A new key is made only for a host that has nothing encrypted with the old one.
    struct stat status {};
    const std::string path = directory + "/" + file;
    const bool missing = ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
    if (missing) {
        if (!config()->getOr(Names::keyRconsolePassword(), "").empty())
            _refuseMissingKeyFile(path, std::string("'") + Names::keyRconsolePassword() + "'");
        _madeKeyFile = path;
        _keyFileMade = false;
        return;
    }
    // Whoever could plant a link could make the host read another file as its key.
    if (S_ISLNK(status.st_mode))
        QEL_THROW(CException, "CMasterController::checkKeys",
                  CMessage("Cannot use blowfish key file '%1'.") << path,
                  CMessage("It is a symbolic link, and the host follows no link to its files."));
    qel::CBlowfish::check_key_file(directory, file);
}

void CMasterController::makeKeys() {
    if (_madeKeyFile.empty() || _keyFileMade)
        return;
    const auto slash = _madeKeyFile.rfind('/');
    const std::string directory = _madeKeyFile.substr(0, slash);
    const std::string file = _madeKeyFile.substr(slash + 1);
    qel::CBlowfish cipher;
    cipher.create_key_file(directory, file);
    _keyFileMade = true;
    qel::CBlowfish::check_key_file(directory, file);
}

void CMasterController::refuseMadeKeyFile(const std::string& what) {
    const std::string path = _madeKeyFile;
    if (_keyFileMade)
        ::unlink(path.c_str());
    _madeKeyFile.clear();
    _keyFileMade = false;
    _refuseMissingKeyFile(path, what);
}

void CMasterController::_refuseMissingKeyFile(const std::string& path, const std::string& what) {
    // The published error catalogue gives this method text.
    QEL_THROW(CException, "CMasterController::loadKeys",
              CMessage("Cannot use blowfish key file '%1'.") << path,
              CMessage("The file is missing, and %1 is stored encrypted with its key.") << what);
}

void CMasterController::changeRoot(ConfigPtr config) {
    beforeConfigRead();
    // The setting is read, but the process root never changes on this platform.
    (void)config->getOr(Names::keySystemPrivChrootPath(), "");
}

qel::CHexStore& CMasterController::sharedServerKey() {
    if (_sharedKey.isEmpty()) {
        beforeConfigRead();
        const std::string text = config()->getOr(Names::keySystemSharedKey(), "");
        try {
            _sharedKey.parse(text.c_str());
        } catch (CException&) {
            // The parser's message would show the key; report the setting's name instead.
            _sharedKey.set(nullptr, 0);
            QEL_THROW(CException, "CMasterController::sharedServerKey",
                      CMessage("Cannot parse the shared server key ('%1').")
                          << Names::keySystemSharedKey(),
                      CMessage("Invalid value."));
        }
    }
    if (_sharedKey.isEmpty()) {
        beforeConfigRead();
        _log(CException::Warning,
             CMessage("The config file does not define a shared server key ('%1'). A default "
                      "value will be used.")
                 << Names::keySystemSharedKey());
        const qel::CHexStore fallback = defaultSharedServerKey();
        _sharedKey.set(fallback.data(), fallback.size());
    }
    return _sharedKey;
}

qel::CHexStore CMasterController::defaultSharedServerKey() {
    return qel::CHexStore(std::string(QEL_DEFAULT_SHARED_KEY), "-");
}

std::string CMasterController::loggerText() {
    if (_loggerText.empty())
        _loggerText = logger()->text();
    return _loggerText;
}

int CMasterController::setOpenFileLimit(int limit) {
    if (limit == 0)
        QEL_THROW(CException, "CMasterController::setOpenFileLimit",
                  CMessage("Cannot set max open file limit to 0."), CMessage("Invalid limit."));
    struct rlimit current {};
    if (::getrlimit(RLIMIT_NOFILE, &current) != 0)
        return -1;
    if (current.rlim_cur != RLIM_INFINITY && current.rlim_cur < kOpenFileLimit) {
        struct rlimit raised = current;
        raised.rlim_cur = kOpenFileLimit;
        if (raised.rlim_max != RLIM_INFINITY && raised.rlim_max < kOpenFileLimit)
            raised.rlim_max = kOpenFileLimit;
        if (::setrlimit(RLIMIT_NOFILE, &raised) != 0)
            return -1;
        current = raised;
    }
    // A limit beyond what an int holds is reported as the largest int.
    return current.rlim_cur == RLIM_INFINITY || current.rlim_cur > 0x7FFFFFFF
               ? 0x7FFFFFFF
               : static_cast<int>(current.rlim_cur);
}

void CMasterController::systemInformation(qel::CStringMap& out) {
    out.clear();
    struct utsname system {};
    std::string platform = "unknown";
    if (::uname(&system) == 0) {
        // Major and minor number of the kernel release.
        std::string release = system.release;
        const auto first = release.find('.');
        const auto second =
            first == std::string::npos ? first : release.find_first_not_of("0123456789", first + 1);
        platform = std::string(system.sysname) + " " + release.substr(0, second);
    }
    out.set("platform", platform);
    out.set("name", _hostName);
    out.setLong("index", _serverIndex);
    out.set("version", config()->version());
    out.set("build", config()->build());
    qel::CStringMap additions(false);
    additions = **_additions;
    out.update(additions);
}

void CMasterController::addSystemInformation(const qel::CStringMap& entries) {
    _additions->update(entries);
}

void CMasterController::wait() {
    _event->event.wait();
}

void CMasterController::signal() {
    _event->event.signal();
}

// ---------------------------------------------------------------------------------------------
// Plug-ins

void CMasterController::_log(int level, const CMessage& message, int code) {
    qel::CControllerReport::log(this, level, message, code);
}

void CMasterController::_reportCaught() {
    // Anything but a CException carries nothing the logger could show; the caller logs the
    // failure.
    qel::CControllerReport::reportCaught(this);
}

void CMasterController::loadPlugins(ConfigPtr config) {
    beforeConfigRead();
    const std::string fallback = pluginDirectory();
    std::string list = expandPluginList(config->getOr(Names::keySystemPlugins(), fallback));
    PluginList loadPass;
    std::vector<std::string> loadedEntries;
    std::string entry;
    while (qel_text::token(list, ',', entry)) {
        if (std::find(loadedEntries.begin(), loadedEntries.end(), entry) != loadedEntries.end()) {
            _log(CException::Warning, CMessage("Plugin '%1' is already loaded.") << entry);
            continue;
        }
        if (entry.empty())
            continue;
        if (CPlugin* plugin = loadPlugin(entry)) {
            loadedEntries.push_back(entry);
            loadPass.push_back(plugin);
        }
    }
    for (auto it = loadPass.begin(); it != loadPass.end();) {
        CPlugin* plugin = *it;
        bool accepted = false;
        try {
            accepted = plugin->canLoad(loadPass);
        } catch (...) {
            _reportCaught();
        }
        if (accepted) {
            ++it;
            continue;
        }
        // A refused factory is not kept half-alive: it goes with its library.
        it = loadPass.erase(it);
        unloadPlugin(plugin);
    }
    initializePlugins(loadPass);
}

std::string CMasterController::expandPluginList(std::string list) {
    std::string result;
    const auto append = [&result](const std::string& item) {
        if (!result.empty())
            result += ',';
        result += item;
    };
    std::string entry;
    while (qel_text::token(list, ',', entry)) {
        if (!qel::CStat::isDirectory(entry)) {
            append(entry);
            continue;
        }
        _log(CException::Debug, CMessage("Scanning for plugins in '%1'.") << entry);
        std::list<qel::CDirEnt> files;
        qel::CStat::findFiles(entry, kPluginPattern, files);
        // The listing's order is the file system's; load order must not depend on it.
        files.sort(
            [](const qel::CDirEnt& a, const qel::CDirEnt& b) { return a.name() < b.name(); });
        for (const auto& file : files)
            append(joinPath(entry, file.name()));
        _log(CException::Debug, CMessage("Found %1 available plugins.")
                                    << static_cast<uint32_t>(files.size()));
    }
    return result;
}

CPlugin* CMasterController::loadPlugin(std::string entry) {
    qel_text::trimLeft(entry, ' ');
    qel_text::trimRight(entry, ' ');
    // A bare name would make the loader search the system's library folders.
    const std::string path = entry.find('/') == std::string::npos ? "./" + entry : entry;
    std::string error;
    void* library = openPluginLibrary(path, error);
    if (library == nullptr) {
        if (!error.empty())
            _log(CException::Error, CMessage("Failed to load plugin '%1' with error '%2'.")
                                        << entry << error);
        else
            _log(CException::Error, CMessage("Failed to load plugin '%1'.") << entry);
        return nullptr;
    }
    auto creator = reinterpret_cast<PluginCreator>(
        qel::platform::librarySymbol(library, "pluginCreator", error));
    if (creator == nullptr) {
        _log(CException::Error, CMessage("Failed to resolve creator for plugin '%1'.") << entry);
        _pluginFailed(entry, "The library has no plugin creator ('pluginCreator').");
        return nullptr;
    }
    CPlugin* plugin = nullptr;
    std::string why;
    try {
        plugin = creator();
    } catch (...) {
        why = caughtText();
        plugin = nullptr;
    }
    if (plugin == nullptr && why.empty()) {
        // A creator that catches what it met may say what it was.
        std::string ignored;
        if (auto said = reinterpret_cast<PluginCreatorError>(
                qel::platform::librarySymbol(library, "pluginCreatorError", ignored)))
            if (const char* text = said(); text != nullptr)
                why = text;
    }
    if (plugin == nullptr) {
        if (why.empty())
            _log(CException::Error, CMessage("Failed to create plugin '%1'.") << entry);
        else
            _log(CException::Error, CMessage("Failed to create plugin '%1'. (%2)") << entry << why);
        _pluginFailed(entry, why.empty() ? std::string("Its creator made no plugin.") : why);
        return nullptr;
    }
    plugin->setController(this);
    plugin->setModule(library);
    return plugin;
}

void* CMasterController::openPluginLibrary(const std::string& path, std::string& error) {
    return qel::platform::openLibrary(path, error);
}

std::string CMasterController::caughtText() {
    try {
        throw;
    } catch (CException& e) {
        return e.text();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "An exception that carries no text.";
    }
}

void CMasterController::_pluginFailed(const std::string& plugin, const std::string& reason) {
    _pluginFailures.push_back(PluginFailure{plugin, reason});
}

int CMasterController::_initializeOne(CPlugin* plugin, std::string& why) {
    try {
        return plugin->initialize();
    } catch (...) {
        why = caughtText();
        _reportCaught();
        return -1;
    }
}

void CMasterController::initializePlugins(PluginList& loadPass) {
    while (!loadPass.empty()) {
        std::vector<CPlugin*> ready;
        for (CPlugin* plugin : loadPass)
            if (_requirementsMet(plugin->requiredInterfaces(), _plugins))
                ready.push_back(plugin);
        if (ready.empty())
            break;
        while (!ready.empty()) {
            CPlugin* plugin = ready.back();
            ready.pop_back();
            std::string why;
            const int result = _initializeOne(plugin, why);
            loadPass.erase(std::find(loadPass.begin(), loadPass.end(), plugin));
            if (result == 0) {
                _plugins.push_back(plugin);
                continue;
            }
            // A positive result declines: the plug-in has nothing to do here.
            if (result < 0) {
                const std::string name = _nameForUnload(plugin);
                _log(CException::Error, CMessage("Failed to initialize plugin '%1'.") << name);
                _pluginFailed(name, why.empty() ? "Its initialization failed (result " +
                                                      std::to_string(result) + ")."
                                                : why);
            }
            unloadPlugin(plugin);
        }
    }
    while (!loadPass.empty()) {
        CPlugin* plugin = loadPass.front();
        loadPass.pop_front();
        const std::string name = _nameForUnload(plugin);
        const std::string required = plugin->requiredInterfaces();
        _log(CException::Error,
             CMessage("Dependency failure for plugin '%1'. This plugin requires: '%2'.")
                 << name << required);
        _pluginFailed(name, "It requires '" + required +
                                "', which the initialized plugins do not all offer.");
        unloadPlugin(plugin);
    }
}

bool CMasterController::_requirementsMet(std::string required, const PluginList& list) {
    std::string item;
    while (qel_text::token(required, ',', item))
        if (_findPlugins(item, list).empty())
            return false;
    return true;
}

CMasterController::PluginList CMasterController::_findPlugins(std::string name,
                                                              const PluginList& list) {
    PluginList found;
    for (CPlugin* plugin : list)
        if (plugin->implements(name))
            found.push_back(plugin);
    return found;
}

CMasterController::PluginList CMasterController::findPlugins(std::string name) {
    return _findPlugins(name, _plugins);
}

int CMasterController::_runOne(CPlugin* plugin) {
    try {
        return plugin->run();
    } catch (...) {
        _reportCaught();
        return -1;
    }
}

void CMasterController::_guarded(CPlugin* plugin, void (CPlugin::*operation)()) {
    try {
        (plugin->*operation)();
    } catch (...) {
        _reportCaught();
    }
}

void CMasterController::runPlugins() {
    std::multimap<unsigned char, CPlugin*> order;
    for (CPlugin* plugin : _plugins)
        order.emplace(plugin->runOrder(), plugin);
    for (const auto& [key, plugin] : order) {
        if (_runOne(plugin) == 0)
            continue;
        _log(CException::Error, CMessage("Failed to run plugin '%1'. This plugin will be unloaded.")
                                    << plugin->name());
        _guarded(plugin, &CPlugin::stop);
        const auto it = std::find(_plugins.begin(), _plugins.end(), plugin);
        if (it != _plugins.end())
            _plugins.erase(it);
        unloadPlugin(plugin);
    }
}

void CMasterController::stopPlugins() {
    std::multimap<unsigned char, CPlugin*> order;
    for (CPlugin* plugin : _plugins)
        order.emplace(plugin->runOrder(), plugin);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        _guarded(it->second, &CPlugin::shutdown);
    for (auto it = _plugins.rbegin(); it != _plugins.rend(); ++it)
        _guarded(*it, &CPlugin::stop);
}

std::string CMasterController::_nameForUnload(CPlugin* plugin) {
    try {
        return plugin->name();
    } catch (...) {
        _reportCaught();
    }
    // A plug-in without a name is known by its library.
    return qel::platform::libraryPath(plugin->module());
}

void CMasterController::unloadPlugin(CPlugin* plugin) {
    void* library = plugin->module();
    if (library == nullptr) // the host's own object, which the host deletes
        return;
    std::string error;
    auto destroyer = reinterpret_cast<PluginDestroyer>(
        qel::platform::librarySymbol(library, "pluginDestroyer", error));
    if (destroyer == nullptr) {
        _log(CException::Error, CMessage("Failed to resolve destroyer for plugin '%1'.")
                                    << _nameForUnload(plugin));
        return;
    }
    const std::string name = _nameForUnload(plugin);
    _log(CException::Verbose, CMessage("Closing plugin '%1'.") << name);
    try {
        destroyer(plugin);
    } catch (...) {
        _reportCaught();
        // Whatever the plug-in left behind may still run its library's code: it stays mapped.
        _log(CException::Error, CMessage("Failed to destroy plugin '%1'.") << name);
        return;
    }
    _log(CException::Verbose, CMessage("Unloading plugin '%1'.") << name);
    if (!_keepLibrariesLoaded)
        qel::platform::closeLibrary(library, error);
}

void CMasterController::unloadPlugins() {
    while (!_plugins.empty()) {
        CPlugin* plugin = _plugins.back();
        _plugins.pop_back();
        unloadPlugin(plugin);
    }
}

void CMasterController::logLoadedPlugins() {
    std::string names;
    for (CPlugin* plugin : _plugins) {
        if (!names.empty())
            names += ", ";
        names += plugin->name();
    }
    _log(CException::Debug, CMessage("Loaded %1 plugins: %2.")
                                << static_cast<uint32_t>(_plugins.size()) << names);
}

// ---------------------------------------------------------------------------------------------
// Query answers

void CMasterController::registerQueryResponse(std::string name, std::string answer) {
    if (!hasQueryPrefix(name.c_str(), static_cast<int64_t>(name.size())))
        QEL_THROW(CException, "CMasterController::registerQueryResponse",
                  CMessage("Failed to register query '%1'.") << name,
                  CMessage("A registered query must begin with 'query_' or 'config_'."));
    qel::CGuard<qel::CNRMutex> guard(_registryLock);
    _registry[name] = answer;
}

void CMasterController::unregisterQueryResponse(std::string name) {
    qel::CGuard<qel::CNRMutex> guard(_registryLock);
    _registry.erase(name);
}

bool CMasterController::lookupQueryResponse(const char* data, int length, std::string& answer) {
    if (!hasQueryPrefix(data, length))
        return false;
    try {
        qel::CGuard<qel::CNRMutex> guard(_registryLock);
        const std::string key(data,
                              std::min<uint64_t>(static_cast<uint64_t>(length), kMaxQueryKey));
        const auto it = _registry.find(key);
        if (it == _registry.end())
            return false;
        answer = it->second;
        return true;
    } catch (...) {
        return false;
    }
}

void CMasterController::queryResponses(qel::CStringMap& out) {
    qel::CGuard<qel::CNRMutex> guard(_registryLock);
    out = _registry;
}

template class CGeneralPtr<CConfig, CMTNotOwnerPolicy, CMethodLockPolicy, CNoObjectLockPolicy,
                           CConstructorDeepCopyPolicy, CLockProxy>;
template class CGeneralPtr<CConfigNames, CMTNotOwnerPolicy, CMethodLockPolicy, CNoObjectLockPolicy,
                           CConstructorDeepCopyPolicy, CLockProxy>;

} // namespace qel
