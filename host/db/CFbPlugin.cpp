// host/db/CFbPlugin.cpp
#include "host/db/CFbPlugin.h"

#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbCatalogues.h"
#include "host/db/CFbCheckOnly.h"
#include "host/db/CFbDatabase.h"
#include "host/db/CFbFacade.h"
#include "host/db/CFbSchema.h"
#include "host/db/CFbStartupCheck.h"

namespace qel::host {

// Brings the database up in a single pass through initialize, then hands out facades built on the
// connection settings read there. The order matters: the configured name, open or create, missing
// indexes, catalogues, check, detach. An exception from one step leaves initialize and skips the
// rest. A host that only checks branches off before the database is opened here.
CFbPlugin::~CFbPlugin() = default;

bool CFbPlugin::canLoad(const std::list<CPlugin*>&) {
    return true;
}

int CFbPlugin::initialize() {
    CMasterController* master = controller();
    const std::string folder = master->databasePath();
    std::string name;
    master->beforeConfigRead();
    name = master->config()->get(CConfigNames::keySystemDbName());
    if (name.empty())
        QEL_THROW(CException, "CFbPlugin::initialize",
                  CMessage("Cannot open the database in '%1'.") << folder,
                  CMessage("The configuration names no database (\"%1\").")
                      << CConfigNames::keySystemDbName());
    // Set ahead of the check-only branch because that branch, the open below and facade() all use
    // it.
    _connection = CFbConnection::fromConfig(*master);
    // While the host only checks: nothing is made, upgraded or installed.
    if (master->checkOnly())
        return CFbCheckOnly::run(*master, _connection, folder, name);
    // Filled in by open; decides both the wording of the log entry and whether indexes are added.
    bool created = false;
    std::unique_ptr<CFbAttachment> attachment =
        CFbDatabase::open(_connection, folder, name, created);
    // Assigned only once open has returned, so databaseFile() stays empty after a failed open and
    // in a check-only run.
    _file = _connection.address(CFbDatabase::fileName(folder, name));
    master->logger()->log(CException::Info,
                          CMessage(created ? "Created database '%1'." : "Opened database '%1'.")
                              << _file,
                          0);
    if (!created) {
        // A database made by an older host lacks the indexes added since.
        const CFbSchema::IndexUpgrade upgrade = CFbSchema::addMissingIndexes(*attachment);
        for (const std::string& index : upgrade.created)
            master->logger()->log(CException::Info,
                                  CMessage("Created index '%1' in database '%2'.") << index
                                                                                    << _file,
                                  0);
        // An index that cannot be made is logged with its reason and start-up goes on, unlike a
        // failed check below, which throws.
        for (const auto& [index, reason] : upgrade.failed)
            master->logger()->log(CException::Error,
                                  CMessage("Cannot create index '%1' in database '%2'. (%3)")
                                      << index << _file << reason,
                                  0);
    }
    // Installed before the check, which throws when the statement catalogue is empty.
    for (const std::string& catalogue : CFbCatalogues::install(folder))
        master->logger()->log(CException::Info,
                              CMessage("Installed catalogue '%1/%2'.") << folder << catalogue, 0);
    // All or nothing: what the plug-ins would only find missing at first use fails here.
    CFbStartupCheck::run(*attachment, *master, _file);
    // Reached only when the check passed; after a throw the unique_ptr destroys the attachment
    // instead.
    attachment->detach();
    return 0;
}

std::string CFbPlugin::name() {
    return "database";
}

int CFbPlugin::typeCode() {
    return 0;
}

std::string CFbPlugin::interfaces() {
    return std::string(interfaceName()) + ",CIDatabaseInit,CPlugin";
}

// Makes a new facade on each call, owned by the caller; before initialize the connection is still
// default-constructed.
std::unique_ptr<CIDBFacade> CFbPlugin::facade() {
    return std::make_unique<CFbFacade>(controller(), _connection);
}

} // namespace qel::host
