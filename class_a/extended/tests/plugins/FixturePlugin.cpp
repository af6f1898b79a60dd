// class_a/extended/tests/plugins/FixturePlugin.cpp
// A plug-in whose behaviour is fixed at compile time, so that each build of this file is one
// more library for the loader's tests. Every call it receives is logged at info level with the
// module "fixture" as "<name> <operation>".
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/extended/CPlugin.h"
#include "class_a/standard/CException.h"

#include <ace/Init_ACE.h>

#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>

using namespace qel;

#ifndef FIXTURE_NAME
#error "FIXTURE_NAME names the fixture"
#endif
#ifndef FIXTURE_INTERFACES
// The macros come in two kinds. Those given a default here supply return values, so a build sets
// just the ones it changes; the others are switches tested with #ifdef, and leaving them undefined
// keeps the ordinary behaviour.
#define FIXTURE_INTERFACES "CPlugin"
#endif
#ifndef FIXTURE_REQUIRES
#define FIXTURE_REQUIRES ""
#endif
#ifndef FIXTURE_INIT
#define FIXTURE_INIT 0
#endif
#ifndef FIXTURE_RUN
#define FIXTURE_RUN 0
#endif
#ifndef FIXTURE_RUN_ORDER
#define FIXTURE_RUN_ORDER 0
#endif

namespace {

class FixturePlugin : public CPlugin {
public:
    ~FixturePlugin() override { _trace("destroyed"); }

    bool canLoad(const std::list<CPlugin*>& loaded) override {
        _trace("canLoad");
#ifdef FIXTURE_REFUSE_BESIDE
        // Refuses as soon as one loaded plug-in matches the given interface. Without a controller
        // the question cannot be asked and the answer is yes.
        if (controller() != nullptr &&
            !controller()->_findPlugins(FIXTURE_REFUSE_BESIDE, loaded).empty())
            return false;
#else
        (void)loaded;
#endif
        return true;
    }
    int initialize() override {
        // Traced before any throw or endless wait, so the log shows that the call arrived even
        // when it never returns.
        _trace("initialize");
#ifdef FIXTURE_THROW_INIT
        QEL_THROW(qel::CException, "FixturePlugin::initialize",
                  qel::CMessage("Cannot initialize fixture '%1'.") << name(),
                  qel::CMessage("Thrown on purpose."));
#endif
#ifdef FIXTURE_HANG_INIT
        // A start-up step that never ends, for the host's stop signals.
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
#endif
        return FIXTURE_INIT;
    }
    void stop() override {
        _trace("stop");
        // Set before the throw below, so a stop that fails still counts as stopped for name().
        _stopped = true;
#ifdef FIXTURE_THROW_STOP
        QEL_THROW(qel::CException, "FixturePlugin::stop",
                  qel::CMessage("Cannot stop fixture '%1'.") << name(),
                  qel::CMessage("Thrown on purpose."));
#endif
    }
    unsigned char runOrder() override {
        return FIXTURE_RUN_ORDER;
    }
    int run() override {
        _trace("run");
#ifdef FIXTURE_THROW_RUN
        // A standard exception, not a CException, so the caller meets a type from outside the
        // framework.
        throw std::runtime_error("run failed on purpose");
#endif
        return FIXTURE_RUN;
    }
    void shutdown() override {
        _trace("shutdown");
    }
    void hostHookA() override {}
    void hostHookB() override {}
    std::string name() override {
#ifdef FIXTURE_THROW_NAME_WHEN_STOPPED
        if (_stopped)
            throw std::runtime_error("no name once stopped");
#endif
        return FIXTURE_NAME;
    }
    int typeCode() override {
        return 1;
    }
    std::string interfaces() override {
        return FIXTURE_INTERFACES;
    }
    std::string requiredInterfaces() override {
        return FIXTURE_REQUIRES;
    }

private:
    // The fixed name, not name(): the destructor traces too and must not throw.
    void _trace(const char* operation) {
        // Calls made while there is no controller or logger go unrecorded instead of failing.
        if (controller() == nullptr || controller()->logger() == nullptr)
            return;
        controller()->logger()->log(qel::CException::Info,
                                    qel::CMessage("%1 %2") << FIXTURE_NAME << operation, 0);
    }

    bool _stopped = false;
};

} // namespace

#ifndef FIXTURE_NO_CREATOR
// C linkage keeps the symbol name plain for a lookup by "pluginCreator", and default visibility
// exports it even from a build that hides its symbols.
extern "C" __attribute__((visibility("default"))) CPlugin* pluginCreator() {
    // Paired with ACE::fini() in pluginDestroyer. It runs ahead of the branches, so it has also
    // happened when the creator returns null or throws.
    ACE::init();
#if defined(FIXTURE_NULL_CREATOR) || defined(FIXTURE_CREATOR_ERROR)
    return nullptr;
#elif defined(FIXTURE_THROW_CREATOR)
    throw std::runtime_error("Created nothing on purpose.");
#else
    // Exhausted memory gives null, the same result as the builds that refuse on purpose.
    return new (std::nothrow) FixturePlugin;
#endif
}
#endif

#ifdef FIXTURE_CREATOR_ERROR
// Accompanies a creator that returns null and gives the reason as text; FIXTURE_NULL_CREATOR alone
// returns null without one.
extern "C" __attribute__((visibility("default"))) const char* pluginCreatorError() {
    return "Cannot create fixture 'failcreator'. (Refused on purpose.)";
}
#endif

#ifndef FIXTURE_NO_DESTROYER
extern "C" __attribute__((visibility("default"))) int pluginDestroyer(CPlugin* plugin) {
    // The object is deleted by the library that allocated it, and before ACE::fini(), because its
    // destructor still logs "destroyed".
    delete plugin;
    const int result = ACE::fini();
#ifdef FIXTURE_THROW_DESTROY
    // Thrown after the deletion and ACE::fini(), so the clean-up is complete and only the result
    // is lost.
    QEL_THROW_STATIC(qel::CException, "pluginDestroyer",
                     qel::CMessage("Cannot destroy fixture '%1'.") << FIXTURE_NAME,
                     qel::CMessage("Thrown on purpose."));
#endif
    return result;
}
#endif
