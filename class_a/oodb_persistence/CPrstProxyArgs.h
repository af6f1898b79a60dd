// class_a/oodb_persistence/CPrstProxyArgs.h
#pragma once
#include "class_a/oodb/CDBTypeStringMap.h"

#include <string>

namespace qel {

class CPrstDBSession;

/// One table for which a database proxy is to be made: its prototype name, its declared
/// column types, the database path and the root session. Plain values, copied into the
/// registry.
class CPrstProxyArgs {
public:
    CPrstProxyArgs() = default;
    CPrstProxyArgs(const std::string& databasePath, const std::string& prototype,
                   const CDBTypeStringMap& columnTypes, CPrstDBSession* session)
        : _columnTypes(columnTypes), _session(session), _prototype(prototype),
          _databasePath(databasePath) {}
    CPrstProxyArgs(const CPrstProxyArgs&) = default;
    CPrstProxyArgs& operator=(const CPrstProxyArgs&) = default;
    virtual ~CPrstProxyArgs();

    const CDBTypeStringMap& columnTypes() const { return _columnTypes; }
    CPrstDBSession* session() const { return _session; }
    void setSession(CPrstDBSession* session) { _session = session; }
    const std::string& prototype() const { return _prototype; }
    void setPrototype(const std::string& prototype) { _prototype = prototype; }
    const std::string& databasePath() const { return _databasePath; }
    void setDatabasePath(const std::string& path) { _databasePath = path; }

private:
    CDBTypeStringMap _columnTypes;
    CPrstDBSession* _session = nullptr;
    std::string _prototype;
    std::string _databasePath;
};

} // namespace qel
