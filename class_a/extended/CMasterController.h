// class_a/extended/CMasterController.h
#pragma once
#include "class_a/extended/CConfig.h"
#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CPlugin.h"
#include "class_a/standard/CConstructorDeepCopyPolicy.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CLockProxy.h"
#include "class_a/standard/CMTNotOwnerPolicy.h"
#include "class_a/standard/CMTOwnerPolicy.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CMessageStore.h"
#include "class_a/standard/CMethodLockPolicy.h"
#include "class_a/standard/CMultiPtr.h"
#include "class_a/standard/CNRMutex.h"
#include "class_a/standard/CNoObjectLockPolicy.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/CTaskRegistry.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qel {

class CExceptionFacade;

class CExpEval;
class CILogger;

/// Base of the host's controller: the one object per process through which the framework and
/// the plug-ins reach the configuration, the logger, the calling thread's exception facade, the
/// task registry and the program's folders. It also loads, orders, runs, stops and unloads the
/// plug-ins and keeps the answers to datagram queries.
class CMasterController {
public:
    using ConfigPtr = qel::CGeneralPtr<qel::CConfig, qel::CMTNotOwnerPolicy, qel::CMethodLockPolicy,
                                       qel::CNoObjectLockPolicy, qel::CConstructorDeepCopyPolicy,
                                       qel::CLockProxy>;
    using ConfigNamesPtr = qel::CGeneralPtr<qel::CConfigNames, qel::CMTNotOwnerPolicy,
                                            qel::CMethodLockPolicy, qel::CNoObjectLockPolicy,
                                            qel::CConstructorDeepCopyPolicy, qel::CLockProxy>;
    using TaskRegistryPtr = qel::CGeneralPtr<CTaskRegistry, qel::CMTOwnerPolicy,
                                             qel::CMethodLockPolicy, qel::CNoObjectLockPolicy,
                                             qel::CConstructorDeepCopyPolicy, qel::CLockProxy>;
    using StringMapPtr = qel::CGeneralPtr<qel::CStringMap, qel::CMTOwnerPolicy,
                                          qel::CMethodLockPolicy, qel::CNoObjectLockPolicy,
                                          qel::CConstructorDeepCopyPolicy, qel::CLockProxy>;
    using PluginList = std::list<CPlugin*>;

    CMasterController();
    CMasterController(const CMasterController&) = delete;
    CMasterController& operator=(const CMasterController&) = delete;
    /// Deletes every thread's facade. Plug-ins must have been unloaded before.
    virtual ~CMasterController();

    virtual int controllerCode();
    /// Sockets and host name, configuration and merge file, logger, settings, key file,
    /// plug-ins; every failure reaches the caller.
    virtual int start();
    /// config() to exceptionFacade() are called from any thread at once: the plug-ins' task
    /// threads, and the threads a task starts (a full copy's page workers call beforeConfigRead
    /// and config as each opens its database session). An implementation must be safe there.
    /// The process configuration; every call through the pointer holds its mutex.
    virtual ConfigPtr config() = 0;
    virtual qel::CILogger* logger() = 0;
    virtual qel::CILogger*& loggerRef() = 0;
    /// What expressions built from stored query text are constructed with.
    virtual qel::CExpEval* expressionContext() = 0;
    /// Runs before the framework reads certain configuration keys.
    virtual void beforeConfigRead() = 0;
    /// The calling thread's facade, created at its first request and deleted when the thread
    /// ends.
    virtual CExceptionFacade* exceptionFacade();
    virtual TaskRegistryPtr taskRegistry();
    virtual std::string programDirectory();
    virtual std::string storagePath();
    virtual std::string pluginDirectory();
    virtual std::string extraDirectoryA();
    virtual std::string extraDirectoryB();
    virtual std::string databasePath();
    /// The configuration-name table through which keys are validated and documented.
    virtual ConfigNamesPtr configNames() = 0;

    // Start-up steps and process services.
    void init();
    int fini();
    void readConfig(ConfigPtr config);
    void openLogger();
    /// Reads the server index, folders and message file of the configuration; a product checks
    /// its own settings here first.
    virtual void readSettings();
    /// Checks the key file, making it when missing, unless "rconsole.password" is stored:
    /// checkKeys, then makeKeys.
    void loadKeys();
    /// Checks the key file without making anything: one that exists must be a private regular
    /// file of its size, not a link; a missing one is refused when "rconsole.password" is
    /// stored, and is otherwise the key file to make (madeKeyFile).
    void checkKeys();
    /// Makes the missing key file that checkKeys found, then checks it; nothing when checkKeys
    /// found the key file there.
    void makeKeys();
    /// The key file that loadKeys made, or that checkKeys found missing and makeKeys is to
    /// make; empty otherwise.
    const std::string& madeKeyFile() const { return _madeKeyFile; }
    /// Refuses the key file that loadKeys made (or is to make), because something stored (what)
    /// was encrypted with the one that was missing: removes it when made, so that every start
    /// fails alike, and throws naming it.
    [[noreturn]] void refuseMadeKeyFile(const std::string& what);
    /// True while the host only checks its configuration ("qelhost --check"): a plug-in's
    /// initialize then checks what it would use and makes and changes nothing.
    virtual bool checkOnly() const { return false; }
    /// While checkOnly: true when what is checked may be opened in place, because the host
    /// starts next and opens it anyway; false for "qelhost --check", which changes nothing.
    virtual bool checkInPlace() const { return false; }
    void changeRoot(ConfigPtr config);
    int serverIndex() const { return _serverIndex; }
    std::string& hostName() { return _hostName; }
    qel::CHexStore& sharedServerKey();
    /// The remote console's administrator password, decrypted with the key file's key; " " when
    /// none is set. Never log it; the caller wipes it (qel_text::wipe) once done.
    std::string adminPassword();
    qel::CMessageStore* messageStore() { return &_messageStore; }
    std::string loggerText();
    /// Raises the open-file limit to 2,048 (never lowers it); the new limit, or -1 when the
    /// system refuses.
    int setOpenFileLimit(int limit);
    void systemInformation(qel::CStringMap& out);
    void addSystemInformation(const qel::CStringMap& entries);
    /// Waits until signal has been called once.
    void wait();
    void signal();
    void setKeepLibrariesLoaded(bool keep) { _keepLibrariesLoaded = keep; }

    // Plug-in loading and life cycle.
    void loadPlugins(ConfigPtr config);
    std::string expandPluginList(std::string list);
    CPlugin* loadPlugin(std::string entry);
    /// Opens a plug-in's library by its path; a host may open it from what it checked. Null
    /// on failure, error then the loader's text (empty when it gives none).
    virtual void* openPluginLibrary(const std::string& path, std::string& error);
    void initializePlugins(PluginList& loadPass);
    bool _requirementsMet(std::string required, const PluginList& list);
    PluginList _findPlugins(std::string name, const PluginList& list);
    /// The initialised plug-ins that implement the interface, in initialisation order.
    PluginList findPlugins(std::string name);
    void runPlugins();
    void stopPlugins();
    /// Never throws: a plug-in whose name or destroyer throws is reported and the caller goes
    /// on with the next.
    void unloadPlugin(CPlugin* plugin);
    void unloadPlugins();
    PluginList loadedPlugins() const { return _plugins; }
    void logLoadedPlugins();
    /// A plug-in that could not be created (no creator, or one that threw or made nothing),
    /// initialised (a negative result or an exception; a positive result declines and is no
    /// failure) or given what it requires, with the library or plug-in name and why, exception
    /// texts included. A file that is no library the system loads is logged only.
    struct PluginFailure {
        std::string plugin;
        std::string reason;
    };
    /// Only inside a catch block: the caught exception's text (a CException's, a
    /// std::exception's what()), or a sentence saying it had none.
    static std::string caughtText();
    /// The failures of every load since the controller was made, in their order.
    const std::vector<PluginFailure>& pluginFailures() const { return _pluginFailures; }
    /// Forgets the failures after the first count, as of a load made only to check.
    void keepPluginFailures(size_t count) {
        if (count < _pluginFailures.size())
            _pluginFailures.resize(count);
    }

    // Answers to datagram queries ("query_..." and "config_..." names).
    void registerQueryResponse(std::string name, std::string answer);
    void unregisterQueryResponse(std::string name);
    /// Never throws: false for anything but a registered query.
    bool lookupQueryResponse(const char* data, int length, std::string& answer);
    void queryResponses(qel::CStringMap& out);

protected:
    /// The running program's file name.
    virtual std::string moduleFileName();
    /// The key used when the configuration has none: the installation's 4 bytes.
    static qel::CHexStore defaultSharedServerKey();

private:
    [[noreturn]] void _refuseMissingKeyFile(const std::string& path, const std::string& what);
    void _log(int level, const qel::CMessage& message, int code = 0);
    int _initializeOne(CPlugin* plugin, std::string& why);
    int _runOne(CPlugin* plugin);
    void _guarded(CPlugin* plugin, void (CPlugin::*operation)());
    /// The plug-in's name, or its library's path when name() throws.
    std::string _nameForUnload(CPlugin* plugin);
    void _reportCaught();
    void _pluginFailed(const std::string& plugin, const std::string& reason);

    qel::CNRMutex _registryLock;
    qel::CStringMap _registry;
    /// What wait() blocks on until signal(); kept out of this header with its ACE type.
    struct Event;
    std::unique_ptr<Event> _event;
    PluginList _plugins;
    std::string _hostName;
    /// Guards the paths below, each filled on first use from whichever thread asks first.
    std::recursive_mutex _pathLock;
    std::string _programDirectory;
    std::string _storagePath;
    std::string _extraDirectoryB;
    std::string _pluginDirectory;
    std::string _extraDirectoryA;
    std::string _databasePath;
    std::string _loggerText;
    int32_t _serverIndex = 0;
    qel::CHexStore _sharedKey;
    std::string _madeKeyFile;
    bool _keyFileMade = false;
    std::vector<PluginFailure> _pluginFailures;
    qel::CMessageStore _messageStore;
    qel::CMultiPtr<CExceptionFacade*, qel::CNRMutex> _facades;
    bool _keepLibrariesLoaded = false;
    StringMapPtr _additions;
    TaskRegistryPtr _taskRegistry;
};

// The configuration's pointers, compiled once, in CMasterController.cpp.
extern template class CGeneralPtr<CConfig, CMTNotOwnerPolicy, CMethodLockPolicy,
                                  CNoObjectLockPolicy, CConstructorDeepCopyPolicy, CLockProxy>;
extern template class CGeneralPtr<CConfigNames, CMTNotOwnerPolicy, CMethodLockPolicy,
                                  CNoObjectLockPolicy, CConstructorDeepCopyPolicy, CLockProxy>;

} // namespace qel
