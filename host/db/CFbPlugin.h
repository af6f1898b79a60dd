// host/db/CFbPlugin.h
#pragma once
#include "class_a/oodb_persistence/CIDBFacadeFactory.h"
#include "host/db/CFbConnection.h"

#include <string>

namespace qel::host {

/// The database plug-in: "CIDBFacadeFactory" hands out a Firebird facade per persistence
/// set-up, and "CIDatabaseInit" means that, once initialised, the database
/// "<system.db.path>/<system.db.name>.fdb" exists with its schema (made on the first start),
/// embedded or on the server that "system.db.hostname" names (see CFbConnection),
/// so that the plug-ins that require a database find one, and the statement catalogues are in
/// the database folder (the shipped ones are put there when missing).
class CFbPlugin : public CIDBFacadeFactory {
public:
    CFbPlugin() = default;
    ~CFbPlugin() override;

    bool canLoad(const std::list<CPlugin*>& loaded) override;
    /// Opens the database, creating it when missing, and detaches again; installs missing
    /// catalogues; throws when a record table is missing or the statement catalogue is empty
    /// or holds a statement that does not prepare (see CFbStartupCheck).
    int initialize() override;
    void stop() override {}
    void hostHookA() override {}
    void hostHookB() override {}
    std::string name() override;
    int typeCode() override;
    std::string interfaces() override;
    std::unique_ptr<CIDBFacade> facade() override;

    /// The database file that initialize opened ("server:file" on a server); empty before.
    const std::string& databaseFile() const { return _file; }

private:
    std::string _file;
    CFbConnection _connection;
};

} // namespace qel::host
