// class_a/extended/CPlugin.h
#pragma once
#include <list>
#include <string>

namespace qel {

class CMasterController;

/// Base of every plug-in factory: what the controller's loader knows of a loaded plug-in.
/// A plug-in library exports, with C linkage, `CPlugin* pluginCreator()` and
/// `int pluginDestroyer(CPlugin*)`; the first initialises ACE and creates the factory, the
/// second deletes it and finalises ACE.
class CPlugin {
public:
    CPlugin() = default;
    CPlugin(const CPlugin&) = delete;
    CPlugin& operator=(const CPlugin&) = delete;
    virtual ~CPlugin();

    /// Whether the plug-in may run beside the others of its load pass (itself included).
    virtual bool canLoad(const std::list<CPlugin*>& loaded) = 0;
    /// 0 initialised; negative failed; positive failed and already reported by the plug-in.
    virtual int initialize() = 0;
    virtual void stop() = 0;
    /// Start key: plug-ins run in ascending key order.
    virtual unsigned char runOrder();
    /// 0 when running.
    virtual int run();
    /// Called on every initialised plug-in when the host stops them, before stop.
    virtual void shutdown();
    virtual void hostHookA() = 0;
    virtual void hostHookB() = 0;
    virtual std::string name();
    /// 0 for factories of autonomous objects, 1 for handler factories.
    virtual int typeCode() = 0;
    /// Comma-separated interface names, the factory's own first and "CPlugin" last.
    virtual std::string interfaces();
    /// Comma-separated interface names that initialised plug-ins must provide first.
    virtual std::string requiredInterfaces();
    /// Whether an item of interfaces(), without surrounding spaces, equals the name exactly.
    virtual bool implements(std::string name);
    virtual void setController(CMasterController* controller);
    virtual CMasterController* controller();
    virtual void setModule(void* module);
    /// The plug-in's own library handle.
    virtual void* module();

private:
    CMasterController* _controller = nullptr;
    void* _module = nullptr;
};

/// The two exports of a plug-in library, and the optional third: why the creator made no
/// plug-in (null when it does not know), read only after it returned null.
extern "C" {
using PluginCreator = CPlugin* (*)();
using PluginDestroyer = int (*)(CPlugin*);
using PluginCreatorError = const char* (*)();
}

} // namespace qel
