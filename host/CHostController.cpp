// host/CHostController.cpp
#include "host/CHostController.h"

#include "class_a/extended/CExceptionFacade.h"
#include "host/CHostSettings.h"

#include "class_a/standard/CStat.h"
#include "class_a/standard/qel_text.h"

#include <sys/prctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace qel::host {

namespace {
// Makes the folder and every missing parent private to this user (0700, whatever the umask);
// a path that cannot be made a folder ends the start-up.
void makeFolder(const std::string& path) {
    if (path.empty())
        return;
    size_t end = path.find_first_not_of('/');
    for (;;) {
        end = path.find('/', end);
        const std::string part = path.substr(0, end);
        if (::mkdir(part.c_str(), 0700) == 0) {
            ::chmod(part.c_str(), 0700);
        } else if (const int error = errno; error != EEXIST || !CStat::isDirectory(part)) {
            QEL_THROW_SYSTEM_STATIC(CException, "CHostController::makeFolder",
                                    CMessage("Cannot create folder '%1'.") << path,
                                    error == EEXIST ? ENOTDIR : error);
        }
        if (end == std::string::npos)
            return;
        end = path.find_first_not_of('/', end);
        if (end == std::string::npos)
            return;
    }
}
} // namespace

CHostController::CHostController(const std::string& configFile)
    : _config(configFile), _configPointer(&_config), _namesPointer(&_names), _hostLogger(*this),
      _logger(&_hostLogger) {
    _bus.setController(this);
}

CHostController::~CHostController() = default;

int CHostController::start() {
    const PluginList offered = findPlugins("CISystemBusFactory");
    if (std::find(offered.begin(), offered.end(), &_bus) == offered.end()) {
        PluginList pass = {&_bus};
        initializePlugins(pass);
    }
    // The keys are checked once the file is read, also when a later step fails: a misspelt key
    // may be what made it fail.
    int result = 0;
    try {
        result = CMasterController::start();
    } catch (...) {
        _reportKeys();
        throw;
    }
    _reportKeys();
    return result;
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

void CHostController::_reportKeys() {
    for (const CConfig::DuplicateKey& repeated : _config.duplicateKeys())
        _logger->log(CException::Warning,
                     CMessage("Configuration key '%1' is set twice, on lines %2 and %3.")
                         << repeated.key << repeated.firstLine << repeated.line,
                     0);
    _reportUnknownKeys();
}

void CHostController::_reportUnknownKeys() {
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
            e.report(facade);
        }
    }
    facade->flush();
}

std::string CHostController::storagePath() {
    const std::string path = CMasterController::storagePath();
    if (!_storageChecked && !path.empty()) {
        _storageChecked = true;
        makeFolder(path);
    }
    return path;
}

std::string CHostController::databasePath() {
    const std::string path = CMasterController::databasePath();
    if (!_databaseChecked && !path.empty()) {
        _databaseChecked = true;
        makeFolder(path);
    }
    return path;
}

void CHostController::setLogger(CILogger* logger) {
    _logger = logger != nullptr ? logger : &_hostLogger;
}

} // namespace qel::host
