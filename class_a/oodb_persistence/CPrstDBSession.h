// class_a/oodb_persistence/CPrstDBSession.h
#pragma once
#include "class_a/oodb_persistence/CIDBFacade.h"
#include "class_a/standard/CStringMap.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qel {

class CPrstAbstractFactory;
class CPrstController;
class CPrstDBProxy;

/// The persistence layer's handle on the database: it connects its controller to the host's
/// database plug-in on the first open, caches by prototype name the proxies that the objects
/// made on it use (the proxy registry owns them), and carries what those objects reach: the
/// controller, the prototype registry, the class list, the abbreviation map and the
/// notification mode. A session belongs to the thread of its persistence set-up and takes no
/// lock. Sessions share the controller's facade: one made before the controller connected
/// takes it on first use.
class CPrstDBSession {
public:
    /// Sorted by prototype name: a session made for one object holds a few in one block.
    using ProxyMap = std::vector<std::pair<std::string, CPrstDBProxy*>>;
    using ClassNames = std::deque<std::string>;

    /// Takes the controller's facade when the controller is connected already.
    CPrstDBSession(std::string databasePath, CPrstController* controller, int32_t kind,
                   int32_t prepareMode);
    CPrstDBSession(const CPrstDBSession&) = delete;
    CPrstDBSession& operator=(const CPrstDBSession&) = delete;

    /// Connects the controller on its first open: finds the database plug-in, initialises the
    /// database and hands the facade the database settings.
    virtual void open(int32_t schemaVersion, bool sharedConnections);
    /// Tells the facade to close the database; the facade pointers and the open flag stay.
    virtual void close();
    /// Neither closes the database nor deletes a proxy.
    virtual ~CPrstDBSession();

    /// The cached proxy of the prototype; throws when there is none.
    CPrstDBProxy* operator[](const std::string& prototype) const;
    bool hasProxy(const std::string& prototype) const {
        return findProxy(prototype) != proxiesEnd();
    }
    /// False, changing nothing, when the name is cached already.
    bool insertProxy(const std::string& prototype, CPrstDBProxy* proxy);
    /// The proxy taken out of the cache (not deleted), or null.
    CPrstDBProxy* removeProxy(const std::string& prototype);
    /// The last proxy found is tried first: callers ask for one prototype many times running.
    ProxyMap::const_iterator findProxy(const std::string& prototype) const;
    size_t proxyCount() const { return _proxies.size(); }
    ProxyMap::const_iterator proxiesBegin() const { return _proxies.begin(); }
    ProxyMap::const_iterator proxiesEnd() const { return _proxies.end(); }
    /// The cached prototype names in name order, joined by ", ".
    std::string proxyNamesText() const;

    CPrstController* controller() const { return _controller; }
    /// Whether the session reaches a facade (its own, or the connected controller's).
    bool hasFacade();
    /// The facade the proxies reach the database through; a session whose controller never
    /// connected throws a database exception.
    CDBFacadePtr facade();
    const std::string& databasePath() const { return _databasePath; }
    int32_t prepareMode() const { return _prepareMode; }
    int32_t kind() const { return _kind; }
    CPrstAbstractFactory* abstractFactory() const { return _abstractFactory; }
    void setAbstractFactory(CPrstAbstractFactory* factory) { _abstractFactory = factory; }
    bool isOpen() const { return _open; }
    int32_t schemaVersion() const { return _schemaVersion; }
    bool sharedConnections() const { return _sharedConnections; }
    int32_t notifyMode() const { return _notifyMode; }
    void setNotifyMode(int32_t mode) { _notifyMode = mode; }
    const CStringMap& classAbbreviations() const;
    /// Replaces the content by a copy: pairs, separator and case setting.
    void setClassAbbreviations(const CStringMap& abbreviations);

    void setClassNames(const ClassNames& names);
    const ClassNames& classNames() const;
    /// Exact, case-sensitive.
    bool hasClass(const std::string& name) const;
    /// The names in list order joined by ", ".
    std::string classNamesText() const;

    /// Hands the schema map to the facade.
    void setSchemaMap(const CStringMap& schema);

private:
    static constexpr size_t kFirstProxies = 4;
    static constexpr size_t kNotFound = static_cast<size_t>(-1);

    /// The first cached proxy whose name is not before the prototype's.
    template <class PROXIES>
    static auto _lowerBound(PROXIES& proxies, const std::string& prototype);
    void _adoptControllerFacade();
    void _connectToOodb(bool sharedConnections);
    /// A new facade from the first database plug-in; throws when there is none.
    std::unique_ptr<CIDBFacade> _findDatabaseFacade();
    void _disconnectFromOodb();

    CPrstController* _controller;
    ProxyMap _proxies;
    // The place of the last proxy found; a place that no longer holds the name asked for is
    // searched anew. Atomic so that readers of a session on other threads stay well defined.
    mutable std::atomic<size_t> _lastFound{kNotFound};
    std::string _databasePath;
    CDBFacadePtr _facade;
    int32_t _prepareMode;
    int32_t _kind;
    CPrstAbstractFactory* _abstractFactory = nullptr;
    bool _open = false;
    int32_t _schemaVersion = 0;
    bool _sharedConnections = true;
    // Made when set: most sessions (one per object) have none.
    std::unique_ptr<ClassNames> _classNames;
    // Held on the heap so that a copy takes the given map's case setting.
    // Made when set: most sessions (one per object) never have any.
    std::unique_ptr<CStringMap> _classAbbreviations;
    int32_t _notifyMode = 1;
};

} // namespace qel
