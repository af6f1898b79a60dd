// host/CHostController.h
#pragma once
#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CMasterController.h"
#include "class_b/dhcp/dhcp_base/CDHCPConfigNames.h"
#include "host/CHostConfig.h"
#include "host/CHostLogger.h"
#include "host/bus/CHostSystemBus.h"

#include <string>

namespace qel::host {

/// The stand-in host's controller: its configuration file, its logger, the framework's key
/// table with the DHCP keys, and storage and database folders that it creates (mode 0700) when
/// they are missing; a folder it cannot make fails the first call that asks for it. Its system bus is an initialised plug-in from start-up on, found as
/// "CISystemBusFactory"; it has no library, so unloading only drops it from the list, and it goes
/// with the controller.
class CHostController : public CMasterController {
public:
    explicit CHostController(const std::string& configFile);
    ~CHostController() override;

    /// Offers the system bus to the plug-ins, starts as the base does, then reports every
    /// configuration key that the key table does not know.
    int start() override;
    /// Checks every setting (CHostSettings::check), marks the process not
    /// dumpable unless "system.core_dumps" is true, then reads as the base.
    void readSettings() override;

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
    CHostSystemBus& systemBus() { return _bus; }
    /// Sends every message to another logger (not owned); null restores the host's own.
    void setLogger(CILogger* logger);

private:
    /// Logs every key the file sets twice, with both lines, then the unknown keys.
    void _reportKeys();
    /// Logs "Cannot validate configuration key '%1'." for every key the table lacks.
    void _reportUnknownKeys();

    CHostConfig _config;
    ConfigPtr _configPointer;
    CDHCPConfigNames _names;
    ConfigNamesPtr _namesPointer;
    CHostLogger _hostLogger;
    CILogger* _logger;
    bool _storageChecked = false;
    bool _databaseChecked = false;
    // Last, so that it goes first while the logger it reports to still stands.
    CHostSystemBus _bus;
};

} // namespace qel::host
