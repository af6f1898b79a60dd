// host/CHostController.cpp
#include "host/CHostController.h"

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
    return CMasterController::start();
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
