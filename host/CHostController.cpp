// host/CHostController.cpp
#include "host/CHostController.h"

#include "class_a/extended/CExceptionFacade.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qel::host {

namespace {
// A folder that cannot be made is left to the first use to report.
void makeFolder(const std::string& path) {
    if (path.empty())
        return;
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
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
        _reportUnknownKeys();
        throw;
    }
    _reportUnknownKeys();
    return result;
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
    if (!_storageChecked) {
        _storageChecked = true;
        makeFolder(path);
    }
    return path;
}

std::string CHostController::databasePath() {
    const std::string path = CMasterController::databasePath();
    if (!_databaseChecked) {
        _databaseChecked = true;
        makeFolder(path);
    }
    return path;
}

void CHostController::setLogger(CILogger* logger) {
    _logger = logger != nullptr ? logger : &_hostLogger;
}

} // namespace qel::host
