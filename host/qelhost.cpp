// host/qelhost.cpp
// The stand-in DHCP server host: starts the controller with a configuration file, loads and
// runs the plug-ins, serves until SIGINT or SIGTERM (or stops at once), then stops and unloads
// the plug-ins. A non-zero "rconsole.port" also opens the remote console while it serves; it
// refuses every command unless a database plug-in is loaded, and then applies what replication
// peers send. Each family with a non-zero "ipvN.dhcpvN.listen.port" gets a DHCP front end that
// drives the plug-ins' handlers and hands its context to the plug-ins that run work per context.
// "--records FILE" applies a file of change records before the plug-ins run; "--password"
// prints the "rconsole.password" value of a password read on standard input; "--check" runs
// every start-up check and serves nothing; "--version" prints the version and the commit.
// Every check runs before the host makes a file or folder (CHostController::runChecks, which
// "--check" runs too); a configured part that cannot start (the named database, the console, a
// listener, the storage folder, a plug-in) ends the host with exit code 1; a stop signal ends
// it at any stage, SIGHUP reopens the log file.
#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CControllerReport.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"
#include "host/CHostChecks.h"
#include "host/CHostController.h"
#include "host/CHostFolders.h"
#include "host/CHostPassword.h"
#include "host/CHostRecordsFile.h"
#include "host/CHostSettings.h"
#include "host/CHostSignals.h"
#include "host/console/CRConsoleServer.h"
#include "host/console/CReplicationCommandHandler.h"
#include "host/frontend/CDHCPFrontend.h"

#include "QelBuildInfo.h"

#include <ace/Init_ACE.h>

#include <sys/stat.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

struct Options {
    std::string config;
    std::string plugins;
    std::string records;
    bool once = false;
    bool password = false;
    bool check = false;
    bool help = false;
    bool version = false;
};

const char* const kUsage =
    "usage: qelhost --config FILE [--plugins DIR] [--records FILE] [--once]\n"
    "       qelhost --check --config FILE [--plugins DIR]\n"
    "       qelhost --password --config FILE [--plugins DIR]\n"
    "       qelhost --version | --help\n";

int usage() {
    std::cerr << kUsage;
    return 2;
}

void reportCaught(qel::host::CHostController& controller);
void addChecks(qel::host::CHostController& controller, const Options& options);

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string* value = arg == "--config"    ? &options.config
                             : arg == "--plugins" ? &options.plugins
                             : arg == "--records" ? &options.records
                                                  : nullptr;
        if (arg == "--once") {
            options.once = true;
        } else if (arg == "--password") {
            options.password = true;
        } else if (arg == "--check") {
            options.check = true;
        } else if ((arg == "--help" || arg == "-h") && argc == 2) {
            options.help = true;
        } else if ((arg == "--version" || arg == "-v") && argc == 2) {
            options.version = true;
        } else if (value != nullptr && value->empty() && i + 1 < argc && argv[i + 1][0] != '\0') {
            *value = argv[++i];
        } else {
            return false;
        }
    }
    if (options.help || options.version)
        return true;
    // The password tool and the check read the configuration, and the database through the
    // host's plug-ins; neither serves.
    if (options.password && options.check)
        return false;
    if ((options.password || options.check) && (options.once || !options.records.empty()))
        return false;
    return !options.config.empty();
}

// Prints the stored form of the password on standard input, under the host's key file; the
// log file is not opened, and nothing is made before the folders are found fit.
int printStoredPassword(const Options& options) {
    qel::host::CHostController controller(options.config);
    if (!options.plugins.empty())
        controller.settings().setOverride("system.plugins", options.plugins);
    try {
        controller.init();
        qel::host::CHostFolders::checkFile("configuration file", options.config);
        controller.readConfig(controller.config());
        controller.setFoldersMayBeMade(false);
        qel::host::CHostFolders::check("storage folder", controller.storagePath());
        qel::host::CHostChecks checks(controller, false);
        controller.checkPluginFiles(checks);
        std::string password;
        qel::host::CHostPassword::readLine(STDIN_FILENO, password, "Password: ");
        const std::string stored = qel::host::CHostPassword::stored(controller, password);
        qel::qel_text::wipe(password);
        std::cout << stored << std::endl;
    } catch (qel::host::CHostChecks::Refused&) {
        return 1;
    } catch (qel::CException& e) {
        std::cerr << e.text() << '\n';
        return 1;
    }
    return 0;
}

// Runs every start-up check with nothing made or changed, nothing bound and no console; each
// problem is logged on standard error as a start would log it, and a last line on standard
// output says how it ended.
int checkConfiguration(const Options& options) {
    qel::host::CHostController controller(options.config);
    if (!options.plugins.empty())
        controller.settings().setOverride("system.plugins", options.plugins);
    addChecks(controller, options);
    size_t problems = 0;
    try {
        problems = controller.check();
    } catch (...) {
        reportCaught(controller);
        ++problems;
    }
    controller.hostLogger().close();
    controller.fini();
    if (problems == 0) {
        std::cout << "The configuration '" << options.config << "' passed every start-up check."
                  << std::endl;
        return 0;
    }
    std::cout << "The configuration '" << options.config << "' failed " << problems
              << (problems == 1 ? " start-up check." : " start-up checks.") << std::endl;
    return 1;
}

void info(qel::host::CHostController& controller, const qel::CMessage& message) {
    controller.logger()->log(qel::CException::Info, message, 0);
}

// Hands whatever escaped to the logger: a CException through the thread's facade, a
// std::exception's text at severity error.
void reportCaught(qel::host::CHostController& controller) {
    qel::CControllerReport::reportCaught(&controller, [&](const char* what) {
        if (what != nullptr)
            qel::CControllerReport::log(&controller, qel::CException::Error,
                                        qel::CMessage("%1") << what);
    });
}

// The records go through the console's applier before the plug-ins run; throws at the first
// refused one, naming its line.
void applyRecords(qel::host::CHostController& controller, const std::string& path) {
    if (controller.findPlugins("CIDatabaseInit").empty())
        QEL_THROW_STATIC(qel::CException, "qelhost",
                         qel::CMessage("Cannot apply the records of '%1'.") << path,
                         qel::CMessage("No database plug-in is loaded."));
    qel::host::CHostRecordsFile file(&controller, &controller.systemBus());
    file.apply(path);
    if (file.stale() == 0)
        info(controller, qel::CMessage("Applied %1 records of '%2'.") << file.applied() << path);
    else
        info(controller, qel::CMessage("Applied %1 records of '%2'; %3 were stale and not applied.")
                             << file.applied() << path << file.stale());
}

// What the console and the front end would refuse at their open, and the records file, among
// the start-up checks: nothing binds, nothing is read but the files.
void addChecks(qel::host::CHostController& controller, const Options& options) {
    controller.addCheck([&controller] {
        if (qel::host::CHostSettings::port(controller, qel::CConfigNames::keyRconsolePort(), 0) ==
            0)
            return;
        qel::host::CRConsoleServer console;
        console.configure(controller);
    });
    controller.addCheck([&controller] { qel::host::CDHCPFrontend::check(controller); });
    if (!options.records.empty())
        controller.addCheck([path = options.records] { qel::host::CHostRecordsFile::check(path); });
}

// Start-up is all or nothing: a database that the configuration names must be open.
void requireDatabase(qel::host::CHostController& controller) {
    const std::string name = controller.config()->getOr(qel::CConfigNames::keySystemDbName(), "");
    if (!name.empty() && controller.findPlugins("CIDatabaseInit").empty())
        QEL_THROW_STATIC(qel::CException, "serve",
                         qel::CMessage("Cannot open the database '%1'.") << name,
                         qel::CMessage("No database plug-in is running."));
}

void stopParts(qel::host::CHostController& controller, qel::host::CRConsoleServer& console,
               bool consoleOpen, qel::host::CDHCPFrontend& frontend) {
    if (consoleOpen)
        console.close(controller);
    // The appliers' sessions go before the database plug-in stops.
    console.setHandler(nullptr);
    // The handlers go back before their plug-ins stop.
    frontend.close();
    controller.stopPlugins();
    controller.unloadPlugins();
}

int serve(qel::host::CHostController& controller, const Options& options,
          qel::host::CHostSignals& signals) {
    if (controller.setOpenFileLimit(2048) < 0)
        controller.logger()->log(qel::CException::Warning,
                                 qel::CMessage("Cannot raise the open-file limit."), 0);
    qel::host::CRConsoleServer console;
    qel::host::CDHCPFrontend frontend;
    bool consoleOpen = false;
    bool running = false;
    // Every configured part must start (database, console, listeners); any that cannot ends
    // the host with its reason.
    try {
        controller.start();
        controller.beforeConfigRead();
        requireDatabase(controller);
        // With a database, the console takes what the replication peers send.
        if (!controller.findPlugins("CIDatabaseInit").empty())
            console.setHandler(std::make_shared<qel::host::CReplicationCommandHandler>(
                &controller, &controller.systemBus()));
        if (!options.records.empty())
            applyRecords(controller, options.records);
        consoleOpen = console.open(controller);
        if (consoleOpen)
            info(controller, qel::CMessage("Remote console listening on port %1.")
                                 << static_cast<uint32_t>(console.port()));
        info(controller, qel::CMessage("Storage in '%1', database in '%2'.")
                             << controller.storagePath() << controller.databasePath());
        running = true;
        controller.runPlugins();
        frontend.open(controller);
    } catch (qel::host::CHostChecks::Refused&) {
        // Each problem is logged already.
        controller.logger()->log(qel::CException::Error, qel::CMessage("Start-up failed."), 0);
        signals.stopping();
        controller.stopPlugins();
        controller.unloadPlugins();
        return 1;
    } catch (...) {
        reportCaught(controller);
        controller.logger()->log(qel::CException::Error, qel::CMessage("Start-up failed."), 0);
        signals.stopping();
        if (running) {
            stopParts(controller, console, consoleOpen, frontend);
        } else {
            controller.stopPlugins();
            controller.unloadPlugins();
        }
        return 1;
    }
    if (options.once) {
        signals.stopping();
        info(controller, qel::CMessage("Stopping at once."));
    } else {
        signals.serving();
        info(controller, qel::CMessage("Serving until SIGINT or SIGTERM."));
        const char* received = signals.wait();
        signals.stopping();
        info(controller, qel::CMessage("Received %1; stopping.") << received);
    }
    stopParts(controller, console, consoleOpen, frontend);
    info(controller, qel::CMessage("Stopped."));
    return 0;
}

// Before any library's initialisers, which take the first milliseconds of the process: a
// SIGHUP then would end it. The program's pre-initialisers run first, once the loader is done;
// the launcher (qelhost_launcher.cpp) holds it from the process's first instruction, and this
// holds it where the program is started without it.
void holdSignalsEarly(int, char**, char**) {
    qel::host::CHostSignals::ignoreOthers();
}
[[gnu::used, gnu::section(".preinit_array")]] void (*const kHoldSignalsEarly)(int, char**,
                                                                             char**) =
    &holdSignalsEarly;

} // namespace

int main(int argc, char** argv) {
    // A reader of standard error that goes away must not end the host (nor the tools).
    qel::host::CHostSignals::ignoreOthers();
    Options options;
    if (!parse(argc, argv, options))
        return usage();
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }
    if (options.version) {
        std::cout << "qelhost " << QEL_VERSION << " (commit " << QEL_COMMIT << ")" << std::endl;
        return 0;
    }
    // Private files and folders (0600, 0700), whatever the umask the host was started with.
    ::umask(077);
    if (options.password)
        return printStoredPassword(options);
    if (options.check) {
        ACE::init();
        const int result = checkConfiguration(options);
        ACE::fini();
        return result;
    }

    // Before any other thread exists, so that every thread inherits the blocked signals.
    qel::host::CHostSignals signals;

    ACE::init();
    int result = 0;
    {
        qel::host::CHostController controller(options.config);
        if (!options.plugins.empty())
            controller.settings().setOverride("system.plugins", options.plugins);
        addChecks(controller, options);
        signals.setStartupHook([&controller](const char* name) {
            controller.logger()->log(
                qel::CException::Error,
                qel::CMessage("Received %1 during start-up; stopping.") << name, 0);
        });
        // A log rotation moves the file away, then asks for a new one at its path.
        signals.setReopenHook([&controller] {
            try {
                if (controller.hostLogger().reopen())
                    info(controller, qel::CMessage("Received SIGHUP; reopened the log file '%1'.")
                                         << controller.hostLogger().filePath());
                else
                    info(controller, qel::CMessage("Received SIGHUP; no log file is open."));
            } catch (...) {
                reportCaught(controller);
            }
        });
        result = serve(controller, options, signals);
        signals.stopping();
        signals.setReopenHook(nullptr);
        controller.hostLogger().close();
        controller.fini();
    }
    ACE::fini();
    return result;
}
