// host/CHostController.cpp
#include "host/CHostController.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/standard/qel_text.h"
#include "host/CHostChecks.h"
#include "host/CHostFolders.h"
#include "host/CHostSettings.h"
#include "class_a/standard/CStat.h"
#include "platform/DynamicLibrary.h"
#include "platform/Files.h"

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace qel::host {

CHostController::CHostController(const std::string& configFile)
    : _config(configFile), _configPointer(&_config), _namesPointer(&_names), _hostLogger(*this),
      _logger(&_hostLogger) {
    _bus.setController(this);
}

CHostController::~CHostController() {
    for (const std::string& path : _held)
        CHostFolders::release(path);
}

namespace {

// Keeps a flag at a value while it lives, and restores it after.
class FlagScope {
public:
    FlagScope(bool& flag, bool value) : _flag(flag), _saved(flag) { _flag = value; }
    ~FlagScope() { _flag = _saved; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& _flag;
    bool _saved;
};

[[noreturn]] void refuseMissing(const char* what, const std::string& path) {
    QEL_THROW_SYSTEM_STATIC(CException, "CHostController::runChecks",
                            CMessage("Cannot use the %1 '%2'.") << what << path, ENOENT);
}

// The entries of a "system.plugins" list, trimmed, without empty ones; a bare name is a file
// of the working folder, as the loader takes it.
std::vector<std::string> pluginEntries(std::string list) {
    std::vector<std::string> entries;
    std::string entry;
    while (qel_text::token(list, ',', entry)) {
        qel_text::trimLeft(entry, ' ');
        qel_text::trimRight(entry, ' ');
        if (!entry.empty())
            entries.push_back(entry.find('/') == std::string::npos ? "./" + entry : entry);
    }
    return entries;
}

} // namespace

void CHostController::_offerBus() {
    const PluginList offered = findPlugins("CISystemBusFactory");
    if (std::find(offered.begin(), offered.end(), &_bus) == offered.end()) {
        PluginList pass = {&_bus};
        initializePlugins(pass);
    }
}

void CHostController::addCheck(std::function<void()> check) {
    _checks.push_back(std::move(check));
}

int CHostController::start() {
    _offerBus();
    CHostChecks checks(*this, false);
    runChecks(checks);
    // Nothing was made before here; from now on the folders are made as they are asked for.
    _saveMerge();
    storagePath();
    // The log file is opened, and reopened, in the folder checked now.
    const std::string log = _hostLogger.configuredFile();
    if (!log.empty()) {
        const std::string folder = CHostFolders::folderOf(log);
        CHostFolders::hold("log folder", folder);
        _held.push_back(folder);
    }
    logger()->open();
    _reportKeys();
    loadPlugins(config());
    if (!pluginFailures().empty()) {
        for (const PluginFailure& failure : pluginFailures())
            checks.problem(CMessage("Cannot use plugin '%1'. (%2)")
                           << failure.plugin << failure.reason);
        throw CHostChecks::Refused();
    }
    // After the database plug-in's check, which refuses to make a key for a database that
    // holds what the lost one encrypted.
    makeKeys();
    changeRoot(config());
    logLoadedPlugins();
    return 0;
}

size_t CHostController::check() {
    _offerBus();
    _checkOnly = true;
    _checkInPlace = false;
    _mayMake = false;
    _config.setReadOnly(true);
    CHostChecks checks(*this, true);
    runChecks(checks);
    if (!_filesFit)
        return checks.problems();
    // The plug-ins initialise in check mode: each checks what it would use and makes nothing.
    const size_t failuresBefore = pluginFailures().size();
    loadPlugins(config());
    for (size_t i = failuresBefore; i < pluginFailures().size(); ++i)
        checks.problem(CMessage("Cannot use plugin '%1'. (%2)")
                       << pluginFailures()[i].plugin << pluginFailures()[i].reason);
    stopPlugins();
    unloadPlugins();
    return checks.problems();
}

void CHostController::runChecks(CHostChecks& checks) {
    const FlagScope noFolders(_mayMake, false);
    _config.setReadOnly(true);
    _filesFit = false;
    try {
        init();
        // Nothing else can be checked without the file, nor read from one that another user
        // may have written.
        if (!checks.run([this] {
                CHostFolders::checkFile("configuration file", _config.fileName());
                readConfig(config());
            }))
            return;
        // Resolved once: a link changed later moves nothing.
        _storageReal.clear();
        _storageReal = CHostFolders::realPath(CMasterController::storagePath());
        checks.run([this] {
            // A storage folder that cannot be looked into is the folder check's to name.
            const std::string merge = storagePath() + "/" + CConfig::mergeFileName();
            struct stat status {};
            _merged = ::lstat(merge.c_str(), &status) == 0 &&
                      CHostFolders::checkEntry("merge file", merge, false, true);
            if (_merged && CHostFolders::check("storage folder", storagePath()))
                CHostFolders::checkFile("merge file", merge);
            // Applied to the settings read now; saved once every check has passed.
            if (_merged)
                config()->merge(storagePath());
        });
        checks.run([this] { _hostLogger.configure(); });
        // A start names them once every target is open (the catch below when it fails).
        if (checks.every())
            _reportKeys(&checks);
        // The message file, which the settings' reading reads, is never read through a link.
        checks.run([this] {
            const std::string messages = config()->getOr(CConfigNames::keySystemMsgFile(), "");
            if (!messages.empty())
                CHostFolders::checkEntry("message file", storagePath() + "/" + messages);
        });
        // Each refused setting is one problem; the reading that follows would name them again.
        const std::vector<CException> refused =
            checks.every() ? CHostSettings::problems(*this) : std::vector<CException>();
        for (const CException& problem : refused)
            checks.run([&problem] { throw problem; });
        if (refused.empty())
            checks.run([this] { readSettings(); });
        const size_t before = checks.problems();
        checks.run([&] { _checkFolders(checks); });
        checks.run([&] { checkPluginFiles(checks); });
        _filesFit = checks.problems() == before;
        checks.run([this] { checkKeys(); });
        for (const auto& check : _checks)
            checks.run(check);
        if (!checks.every() && _filesFit)
            checks.run([this] { checkDatabase(); });
    } catch (...) {
        // A misspelt key may be what made a check fail.
        _reportKeys();
        throw;
    }
}

void CHostController::_checkFolders(CHostChecks& checks) {
    using Names = CConfigNames;
    const std::string storage = storagePath();
    const std::string database = databasePath();
    // Named as configured; its links are resolved in storage.
    checks.run([&] { CHostFolders::check("storage folder", CMasterController::storagePath()); });
    // A database server on this machine writes its folder as its own user.
    const std::string serverUser = _serverUser();
    if (!serverUser.empty())
        checks.run([&] {
            if (config()->getOr(Names::keySystemDbHostname(), "").empty())
                QEL_THROW_STATIC(CException, "CHostController::runChecks",
                                 CMessage("Cannot read setting '%1'.")
                                     << Names::keySystemDbServerUser(),
                                 CMessage("It names the user of a database server, and '%1' "
                                          "names none.")
                                     << Names::keySystemDbHostname());
            if (database == storage)
                QEL_THROW_STATIC(CException, "CHostController::runChecks",
                                 CMessage("Cannot use the database folder '%1'.") << database,
                                 CMessage("It is the storage folder, which is the host's; the "
                                          "database server's folder is one of its own ('%1').")
                                     << Names::keySystemDbPath());
            CHostFolders::checkServerFolder("database folder", database, serverUser);
        });
    else if (database != storage)
        checks.run([&] { CHostFolders::check("database folder", database); });
    // Folders the host does not make: they must be there.
    const std::string keys = config()->getOr(Names::keyRconsolePrivateKeyPath(), "");
    if (!keys.empty() && keys != storage && keys != database)
        checks.run([&] {
            if (!CHostFolders::check("key folder", keys))
                refuseMissing("key folder", keys);
        });
    const std::string log = _hostLogger.configuredFile();
    if (!log.empty()) {
        const std::string folder = CHostFolders::folderOf(log);
        if (folder != storage && folder != database && folder != keys)
            checks.run([&] {
                if (!CHostFolders::check("log folder", folder))
                    refuseMissing("log folder", folder);
            });
        checks.run([&] { CHostFolders::checkEntry("log file", log); });
    }
    // What the host and its plug-ins keep there: never a link another user could have made.
    checks.run([&] { CHostFolders::checkEntry("DUID file", storage + "/server.duid"); });
    checks.run([&] { CHostFolders::checkEntry("sync folder", storage + "/sync", true); });
    checks.run([&] { CHostFolders::checkEntry("sync folder", storage + "/sync.known", true); });
    const std::string name = config()->getOr(Names::keySystemDbName(), "");
    if (!name.empty() && name.find('/') == std::string::npos)
        checks.run(
            [&] { CHostFolders::checkEntry("database file", database + "/" + name + ".fdb"); });
    struct Catalogue {
        const char* what;
        const char* key;
        const char* fallback;
    };
    for (const Catalogue& catalogue :
         {Catalogue{"statement catalogue", Names::keySystemDbStatementsFile(),
                    "sql_statements.spec"},
          Catalogue{"table-group catalogue", Names::keySystemDbTableGroupsFile(),
                    "sql_table_groups.spec"}}) {
        const std::string file =
            database + "/" + config()->getOr(catalogue.key, catalogue.fallback);
        checks.run([&] { CHostFolders::checkEntry(catalogue.what, file); });
    }
}

void CHostController::checkPluginFiles(CHostChecks& checks) {
    const std::vector<std::string> entries =
        pluginEntries(config()->getOr(CConfigNames::keySystemPlugins(), pluginDirectory()));
    for (const std::string& entry : entries) {
        struct stat status {};
        if (::stat(entry.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            // A library that is missing is the loader's to report.
            if (::lstat(entry.c_str(), &status) == 0)
                checks.run([&] { CHostFolders::checkLibrary("plugin library", entry); });
            continue;
        }
        if (!checks.run([&] { CHostFolders::check("plugins folder", entry); }))
            continue;
        std::vector<std::string> names;
        if (const int error = platform::scanDirectory(entry, names)) {
            checks.run([&] {
                QEL_THROW_SYSTEM_STATIC(CException, "CHostController::checkPluginFiles",
                                        CMessage("Cannot use the plugins folder '%1'.") << entry,
                                        error);
            });
            continue;
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            if (!qel_text::wildcardMatch("*.so", name))
                continue;
            const std::string path = entry + "/" + name;
            if (::stat(path.c_str(), &status) != 0) {
                // A link loop or a dangling link, which the loader passes over: logged as a
                // library that cannot be loaded is.
                const std::string why = CException::systemErrorText(errno);
                CControllerReport::log(this, CException::Error,
                                       CMessage("Cannot load plugin '%1'. (%2)") << path << why);
                continue;
            }
            if (S_ISDIR(status.st_mode))
                continue;
            checks.run([&] { CHostFolders::checkLibrary("plugin library", path); });
        }
    }
}

std::vector<std::string> CHostController::_pluginLibraries() {
    std::vector<std::string> libraries;
    for (const std::string& entry :
         pluginEntries(config()->getOr(CConfigNames::keySystemPlugins(), pluginDirectory()))) {
        struct stat status {};
        if (::stat(entry.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            libraries.push_back(entry);
            continue;
        }
        std::vector<std::string> names;
        platform::scanDirectory(entry, names);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string path = entry + "/" + name;
            if (qel_text::wildcardMatch("*.so", name) && ::stat(path.c_str(), &status) == 0 &&
                !S_ISDIR(status.st_mode))
                libraries.push_back(path);
        }
    }
    return libraries;
}

bool CHostController::checkDatabase() {
    const std::string name = config()->getOr(CConfigNames::keySystemDbName(), "");
    struct stat status {};
    if (name.empty() || ::lstat((databasePath() + "/" + name + ".fdb").c_str(), &status) != 0)
        return true;
    // The database plug-in alone, found among the libraries, checks it as it would open it;
    // the loader's failures are the start's to report.
    const FlagScope checking(_checkOnly, true);
    const FlagScope inPlace(_checkInPlace, true);
    const size_t failures = pluginFailures().size();
    const auto restore = [&] { keepPluginFailures(failures); };
    for (const std::string& path : _pluginLibraries()) {
        CPlugin* plugin = loadPlugin(path);
        if (plugin == nullptr)
            continue;
        bool database = false;
        try {
            database = plugin->implements("CIDatabaseInit");
            if (database) {
                plugin->initialize();
                plugin->stop();
            }
        } catch (...) {
            unloadPlugin(plugin);
            restore();
            throw;
        }
        unloadPlugin(plugin);
        if (database) {
            restore();
            return true;
        }
    }
    restore();
    return false;
}

void CHostController::_saveMerge() {
    _config.setReadOnly(false);
    if (!_merged)
        return;
    _merged = false;
    // A merge file that cannot be saved stays and is applied again at the next start.
    if (_config.save(std::string()))
        platform::removeFile(storagePath() + "/" + CConfig::mergeFileName());
}

void CHostController::readSettings() {
    // Before anything reads them, the plug-ins included.
    CHostSettings::check(*this);
    // Every reader takes "true" in the one spelling it surely knows ("TrUe" is true too).
    for (const std::string& key : CHostSettings::booleanKeys())
        if (_config.exists(key))
            _config.setOverride(key, qel_text::equalNoCase(_config.get(key), "true") ? "true"
                                                                                     : "false");
    // A core dump or a debugger attached by another user would read the keys and passwords
    // this process holds.
    const bool coreDumps = config()->getBoolOr("system.core_dumps", false);
    ::prctl(PR_SET_DUMPABLE, coreDumps ? 1 : 0, 0, 0, 0);
    CMasterController::readSettings();
}

void CHostController::_reportKeys(CHostChecks* checks) {
    if (_keysReported)
        return;
    _keysReported = true;
    for (const CConfig::DuplicateKey& repeated : _config.duplicateKeys())
        _logger->log(CException::Warning,
                     CMessage("Configuration key '%1' is set twice, on lines %2 and %3.")
                         << repeated.key << repeated.firstLine << repeated.line,
                     0);
    _reportUnknownKeys(checks);
}

void CHostController::_reportUnknownKeys(CHostChecks* checks) {
    CStringMap keys(false);
    keys = **config();
    CExceptionFacade* facade = exceptionFacade();
    for (const auto& entry : keys) {
        // One key at a time, so that each unknown one is reported, not only the first.
        CStringMap one(false);
        one.set(entry.first, std::string());
        try {
            configNames()->validate(one);
        } catch (CException& e) {
            // A start goes on without the key; a check counts it, so that a misspelt key (one
            // that leaves its part unset) fails the configuration's check.
            if (checks != nullptr)
                checks->run([&e] { throw e; });
            else
                e.report(facade);
        }
    }
    facade->flush();
}

std::string CHostController::storagePath() {
    const std::string path =
        _storageReal.empty() ? CMasterController::storagePath() : _storageReal;
    if (!_storageChecked && !path.empty() && _mayMake) {
        _storageChecked = true;
        CHostFolders::make("storage folder", path);
        _held.push_back(path);
    }
    return path;
}

std::string CHostController::_serverUser() {
    return config()->getOr(CConfigNames::keySystemDbServerUser(), "");
}

std::string CHostController::databasePath() {
    const std::string path = CMasterController::databasePath();
    // The database server's folder is the server's to make.
    if (!_databaseChecked && !path.empty() && _mayMake && !_serverUser().empty())
        _databaseChecked = true;
    if (!_databaseChecked && !path.empty() && _mayMake) {
        _databaseChecked = true;
        CHostFolders::make("database folder", path);
        _held.push_back(path);
    }
    return path;
}

void* CHostController::openPluginLibrary(const std::string& path, std::string& error) {
    int fd = -1;
    try {
        fd = CHostFolders::openFile("plugin library", path);
    } catch (CException& e) {
        // The loader's own text for a file that is not there.
        error = e.errorCode() == ENOENT
                    ? path + ": cannot open shared object file: No such file or directory"
                    : e.text();
        return nullptr;
    }
    void* library = platform::openLibraryFrom(fd, path, error);
    ::close(fd);
    return library;
}

void CHostController::setLogger(CILogger* logger) {
    _logger = logger != nullptr ? logger : &_hostLogger;
}

} // namespace qel::host
