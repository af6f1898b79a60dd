// host/qelhost.cpp
// The stand-in DHCP server host: starts the controller with a configuration file, loads and
// runs the plug-ins, serves until SIGINT or SIGTERM (or stops at once), then stops and unloads
// the plug-ins. A non-zero "rconsole.port" also opens the remote console while it serves; it
// refuses every command unless a database plug-in is loaded, and then applies what replication
// peers send. Each family with a non-zero "ipvN.dhcpvN.listen.port" gets a DHCP front end that
// drives the plug-ins' handlers and hands its context to the plug-ins that run work per context.
// "--records FILE" applies a file of change records before the plug-ins run; "--password"
// prints the "rconsole.password" value of a password read on standard input.
// A configured part that cannot start (the named database, the console, a listener, the
// storage folder) ends the host with exit code 1; a stop signal ends it at any stage.
#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CControllerReport.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"
#include "host/CHostController.h"
#include "host/CHostPassword.h"
#include "host/CHostRecordsFile.h"
#include "host/CHostSignals.h"
#include "host/console/CRConsoleServer.h"
#include "host/console/CReplicationCommandHandler.h"
#include "host/frontend/CDHCPFrontend.h"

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
};

int usage() {
    std::cerr << "usage: qelhost --config FILE [--plugins DIR] [--records FILE] [--once]\n"
                 "       qelhost --password --config FILE [--plugins DIR]\n";
    return 2;
}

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
        } else if (value != nullptr && value->empty() && i + 1 < argc && argv[i + 1][0] != '\0') {
            *value = argv[++i];
        } else {
            return false;
        }
    }
    // The password tool reads the configuration, and the database through the host's plug-ins.
    if (options.password && (options.once || !options.records.empty()))
        return false;
    return !options.config.empty();
}

// Prints the stored form of the password on standard input, under the host's key file; the
// log file is not opened.
int printStoredPassword(const Options& options) {
    qel::host::CHostController controller(options.config);
    if (!options.plugins.empty())
        controller.settings().setOverride("system.plugins", options.plugins);
    try {
        controller.init();
        controller.readConfig(controller.config());
        std::string password;
        qel::host::CHostPassword::readLine(STDIN_FILENO, password, "Password: ");
        const std::string stored = qel::host::CHostPassword::stored(controller, password);
        qel::qel_text::wipe(password);
        std::cout << stored << std::endl;
    } catch (qel::CException& e) {
        std::cerr << e.text() << '\n';
        return 1;
    }
    return 0;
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

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options))
        return usage();
    if (options.password)
        return printStoredPassword(options);

    // Private files and folders (0600, 0700), whatever the umask the host was started with.
    ::umask(077);
    // Before any other thread exists, so that every thread inherits the blocked signals.
    qel::host::CHostSignals signals;

    ACE::init();
    int result = 0;
    {
        qel::host::CHostController controller(options.config);
        if (!options.plugins.empty())
            controller.settings().setOverride("system.plugins", options.plugins);
        signals.setStartupHook([&controller](const char* name) {
            controller.logger()->log(
                qel::CException::Error,
                qel::CMessage("Received %1 during start-up; stopping.") << name, 0);
        });
        result = serve(controller, options, signals);
        signals.stopping();
        controller.hostLogger().close();
        controller.fini();
    }
    ACE::fini();
    return result;
}
