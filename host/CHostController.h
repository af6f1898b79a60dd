// host/CHostController.h
#pragma once
#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CMasterController.h"
#include "host/CHostConfig.h"
#include "host/CHostLogger.h"

#include <string>

namespace qel::host {

/// The stand-in host's controller: its configuration file, its logger, the framework's key
/// table, and storage and database folders that it creates when they are missing.
class CHostController : public CMasterController {
public:
    explicit CHostController(const std::string& configFile);
    ~CHostController() override;

    ConfigPtr config() override { return _configPointer; }
    CILogger* logger() override { return _logger; }
    CILogger*& loggerRef() override { return _logger; }
    CExpEval* expressionContext() override { return nullptr; }
    void beforeConfigRead() override {}
    ConfigNamesPtr configNames() override { return _namesPointer; }
    std::string storagePath() override;
    std::string databasePath() override;

    CHostConfig& settings() { return _config; }
    CHostLogger& hostLogger() { return _hostLogger; }
    /// Sends every message to another logger (not owned); null restores the host's own.
    void setLogger(CILogger* logger);

private:
    CHostConfig _config;
    ConfigPtr _configPointer;
    CConfigNames _names;
    ConfigNamesPtr _namesPointer;
    CHostLogger _hostLogger;
    CILogger* _logger;
    bool _storageChecked = false;
    bool _databaseChecked = false;
};

} // namespace qel::host
