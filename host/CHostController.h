// host/CHostController.h
#pragma once
#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CMasterController.h"
#include "class_b/dhcp/dhcp_base/CDHCPConfigNames.h"
#include "host/CHostConfig.h"
#include "host/CHostLogger.h"
#include "host/bus/CHostSystemBus.h"

#include <functional>
#include <string>
#include <vector>

namespace qel::host {

class CHostChecks;

/// The stand-in host's controller: its configuration file, its logger, the framework's key
/// table with the DHCP keys, and storage and database folders that it creates (mode 0700) when
/// they are missing, once the start-up checks have passed; a folder it cannot make fails the
/// first call that asks for it. Its system bus is an initialised plug-in from start-up on,
/// found as "CISystemBusFactory"; it has no library, so unloading only drops it from the list,
/// and it goes with the controller.
class CHostController : public CMasterController {
public:
    explicit CHostController(const std::string& configFile);
    ~CHostController() override;

    /// Offers the system bus to the plug-ins, runs the start-up checks (runChecks: the first
    /// problem ends the start), then opens the log, loads the plug-ins and makes a missing key
    /// file. A plug-in that could not be created, initialised or given what it requires is
    /// named with why, and the start ends with CHostChecks::Refused.
    int start() override;
    /// Runs every start-up check without making or changing a file ("qelhost --check"): those
    /// of runChecks, then, when the folders and libraries are fit, the plug-ins loaded and
    /// initialised in check mode (checkOnly) and unloaded. Logs each problem; returns how many.
    size_t check();
    /// The checks that a start runs before it makes any file or folder, in order: the
    /// configuration file and its merge file (applied, not yet saved), the logger's settings,
    /// the keys set twice or unknown (logged, no problem), the settings (readSettings), the
    /// folders and the files the host keeps in them, the plug-ins' folders and libraries, the
    /// key file and the checks added with addCheck; a start also checks the database with the
    /// database plug-in in check mode, opened in place, when it exists.
    void runChecks(CHostChecks& checks);
    /// Adds a check that runChecks runs after the key file's (the console's, the listeners'):
    /// it throws to report a problem.
    void addCheck(std::function<void()> check);
    bool checkOnly() const override { return _checkOnly; }
    bool checkInPlace() const override { return _checkInPlace; }
    /// The folders and libraries of "system.plugins" (or the plug-in folder), each fit
    /// (CHostFolders); each problem is reported. A "*.so" of a folder that cannot be read (a
    /// link loop, a dangling link) is logged, as the loader logs a file that is no library.
    void checkPluginFiles(CHostChecks& checks);
    /// The database's own checks (its tables, peers and statements) by the database plug-in
    /// alone, loaded for them in check mode and opened in place, as a start runs them before it
    /// makes anything. True when they passed or there is no database file yet; false when
    /// there is one and no plug-in of "system.plugins" is a database plug-in. Throws what the
    /// plug-in found.
    bool checkDatabase();
    /// Whether the folder getters may make a missing folder; off while the checks run.
    void setFoldersMayBeMade(bool may) { _mayMake = may; }
    /// Checks every setting (CHostSettings::check), marks the process not
    /// dumpable unless "system.core_dumps" is true, then reads as the base.
    void readSettings() override;

    ConfigPtr config() override { return _configPointer; }
    CILogger* logger() override { return _logger; }
    CILogger*& loggerRef() override { return _logger; }
    CExpEval* expressionContext() override { return nullptr; }
    void beforeConfigRead() override {}
    ConfigNamesPtr configNames() override { return _namesPointer; }
    /// The storage folder with its links resolved once the configuration is read, so that a
    /// link changed later moves nothing.
    std::string storagePath() override;
    std::string databasePath() override;

    /// Loads the library from the descriptor it was checked by (CHostFolders::openFile).
    void* openPluginLibrary(const std::string& path, std::string& error) override;

    CHostConfig& settings() { return _config; }
    CHostLogger& hostLogger() { return _hostLogger; }
    CHostSystemBus& systemBus() { return _bus; }
    /// Sends every message to another logger (not owned); null restores the host's own.
    void setLogger(CILogger* logger);

private:
    /// Offers the system bus to the plug-ins, once.
    void _offerBus();
    /// Logs every key the file sets twice, with both lines, then the unknown keys; once. With
    /// the checks of "--check", each unknown key is one of their problems.
    void _reportKeys(CHostChecks* checks = nullptr);
    void _checkFolders(CHostChecks& checks);
    /// "system.db.server_user": the user of a database server on this machine, or empty.
    std::string _serverUser();
    /// The plug-in libraries of "system.plugins", each folder's "*.so" in name order, as the
    /// loader takes them; nothing logged.
    std::vector<std::string> _pluginLibraries();
    /// Saves the configuration with what the merge file changed, and removes the merge file.
    void _saveMerge();
    /// Logs "Cannot validate configuration key '%1'." for every key the table lacks.
    void _reportUnknownKeys(CHostChecks* checks);

    CHostConfig _config;
    ConfigPtr _configPointer;
    CDHCPConfigNames _names;
    ConfigNamesPtr _namesPointer;
    CHostLogger _hostLogger;
    CILogger* _logger;
    bool _storageChecked = false;
    std::string _storageReal;
    std::vector<std::string> _held;
    bool _databaseChecked = false;
    bool _mayMake = true;
    bool _checkOnly = false;
    bool _checkInPlace = false;
    bool _keysReported = false;
    bool _merged = false;
    bool _filesFit = false;
    std::vector<std::function<void()>> _checks;
    // Last, so that it goes first while the logger it reports to still stands.
    CHostSystemBus _bus;
};

} // namespace qel::host
