// host/qelhost.cpp
// The stand-in DHCP server host: starts the controller with a configuration file, loads and
// runs the plug-ins, serves until SIGINT or SIGTERM (or stops at once), then stops and unloads
// the plug-ins. A non-zero "rconsole.port" also opens the remote console while it serves; it
// refuses every command unless a database plug-in is loaded, and then applies what replication
// peers send. Each family with a non-zero "ipvN.dhcpvN.listen.port" gets a DHCP front end that
// drives the plug-ins' handlers and hands its context to the plug-ins that run work per context.
#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/standard/CException.h"
#include "host/CHostController.h"
#include "host/console/CRConsoleServer.h"
#include "host/console/CReplicationCommandHandler.h"
#include "host/frontend/CDHCPFrontend.h"

#include <ace/Init_ACE.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace {

struct Options {
    std::string config;
    std::string plugins;
    bool once = false;
};

int usage() {
    std::cerr << "usage: qelhost --config FILE [--plugins DIR] [--once]\n";
    return 2;
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--once") {
            options.once = true;
        } else if ((arg == "--config" || arg == "--plugins") && i + 1 < argc) {
            (arg == "--config" ? options.config : options.plugins) = argv[++i];
        } else {
            return false;
        }
    }
    return !options.config.empty();
}

void info(qel::host::CHostController& controller, const qel::CMessage& message) {
    controller.logger()->log(qel::CException::Info, message, 0);
}

// Hands whatever escaped to the logger through the thread's facade.
void reportCaught(qel::host::CHostController& controller) {
    try {
        throw;
    } catch (qel::CException& e) {
        CExceptionFacade* facade = controller.exceptionFacade();
        e.report(facade);
        facade->flush();
    } catch (std::exception& e) {
        controller.logger()->log(qel::CException::Error, qel::CMessage("%1") << e.what(), 0);
    }
}

// A console that cannot open is reported; the host serves without it.
bool openConsole(qel::host::CHostController& controller, qel::host::CRConsoleServer& console) {
    try {
        if (!console.open(controller))
            return false;
    } catch (...) {
        reportCaught(controller);
        return false;
    }
    info(controller, qel::CMessage("Remote console listening on port %1.")
                         << static_cast<uint32_t>(console.port()));
    return true;
}

int serve(qel::host::CHostController& controller, const Options& options, sigset_t& stopSignals) {
    if (controller.setOpenFileLimit(2048) < 0)
        controller.logger()->log(qel::CException::Warning,
                                 qel::CMessage("Cannot raise the open-file limit."), 0);
    qel::host::CRConsoleServer console;
    bool consoleOpen = false;
    try {
        controller.start();
        controller.beforeConfigRead();
        // With a database, the console takes what the replication peers send.
        if (!controller.findPlugins("CIDatabaseInit").empty())
            console.setHandler(std::make_shared<qel::host::CReplicationCommandHandler>(
                &controller, &controller.systemBus()));
        consoleOpen = openConsole(controller, console);
    } catch (...) {
        reportCaught(controller);
        controller.logger()->log(qel::CException::Error, qel::CMessage("Start-up failed."), 0);
        controller.stopPlugins();
        controller.unloadPlugins();
        return 1;
    }
    info(controller, qel::CMessage("Storage in '%1', database in '%2'.")
                         << controller.storagePath() << controller.databasePath());
    controller.runPlugins();
    qel::host::CDHCPFrontend frontend;
    try {
        frontend.open(controller);
    } catch (...) {
        reportCaught(controller);
    }
    if (options.once) {
        info(controller, qel::CMessage("Stopping at once."));
    } else {
        info(controller, qel::CMessage("Serving until SIGINT or SIGTERM."));
        int received = 0;
        while (sigwait(&stopSignals, &received) != 0) {
        }
        info(controller, qel::CMessage("Received %1; stopping.")
                             << (received == SIGINT ? "SIGINT" : "SIGTERM"));
    }
    if (consoleOpen)
        console.close(controller);
    // The appliers' sessions go before the database plug-in stops.
    console.setHandler(nullptr);
    // The handlers go back before their plug-ins stop.
    frontend.close();
    controller.stopPlugins();
    controller.unloadPlugins();
    info(controller, qel::CMessage("Stopped."));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options))
        return usage();

    // Blocked before any plug-in thread exists, so that every thread inherits the mask and
    // only the wait below takes the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ACE::init();
    int result = 0;
    {
        qel::host::CHostController controller(options.config);
        if (!options.plugins.empty())
            controller.settings().setOverride("system.plugins", options.plugins);
        result = serve(controller, options, stopSignals);
        controller.hostLogger().close();
        controller.fini();
    }
    ACE::fini();
    return result;
}
