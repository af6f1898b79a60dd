// host/db/CFbStartupCheck.cpp
#include "host/db/CFbStartupCheck.h"

#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBStatementText.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb_persistence/CDBStatementFileReader.h"
#include "class_a/oodb_persistence/CDBTableGroupFileReader.h"
#include "class_a/prst_generic/CPrstSchemas.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbResultSet.h"
#include "host/db/CFbSchema.h"
#include "host/db/CFbStatement.h"
#include "host/db/CFbTransaction.h"

#include <map>
#include <set>
#include <vector>

namespace qel::host {

namespace {

/// The record tables by their names in the DDL, each family's of the DHCP tables.
std::vector<std::string> recordTables() {
    std::vector<std::string> names;
    // A table without families still has to appear once, so it is paired with a single empty
    // family name.
    const std::vector<std::string> once = {std::string()};
    for (const CPrstTableSchema& table : CPrstSchemas::tables())
        for (const std::string& family : table.perFamily() ? CPrstSchemas::families() : once)
            names.push_back(table.name(family));
    return names;
}

/// Whether the text needs nothing but a table's name: other placeholders are its proxy's.
bool onlyTableNamed(const std::string& text) {
    // Works on a copy because the replacement changes its argument. The "t" only fills the place
    // of the name; what counts is whether a "<<" is left afterwards.
    std::string rest = text;
    CDBStatementText::replaceTableNames(rest, "t");
    return rest.find("<<") == std::string::npos;
}

} // namespace

// One read transaction spans the database checks, and the first check that fails throws, so each
// later one can rely on those before it. Missing tables are looked for first; otherwise they would
// surface further down as statements that do not prepare, which hides the cause.
void CFbStartupCheck::run(CFbAttachment& attachment, CMasterController& controller,
                          const std::string& file, const std::string& catalogueFolder) {
    // Leaves by exception every time, so the code after a call to it runs only when the check
    // passed. The file goes into the message and the particular fault into the reason.
    const auto refuse = [&file](const CMessage& reason) {
        QEL_THROW_STATIC(CException, "CFbStartupCheck::run",
                         CMessage("Cannot open the database '%1'.") << file, reason);
    };
    const std::vector<std::string> tables = recordTables();
    auto transaction = attachment.begin(CFbAttachment::Access::Read);
    const std::set<std::string> stored = CFbSchema::storedTables(attachment, *transaction);
    for (const std::string& table : tables)
        if (stored.count(CFbSchema::upper(table)) == 0)
            refuse(CMessage("Table '%1' is missing.") << CFbSchema::upper(table));
    // A key made at this start does not read the peers' passwords stored with the lost one.
    if (!controller.madeKeyFile().empty()) {
        auto peers = attachment.prepare(
            *transaction,
            "SELECT FIRST 1 1 FROM QEL_REP_PEERS WHERE CONSOLE_PASS STARTING WITH 'enc:'",
            "encrypted peer passwords");
        auto rows = peers->open(*transaction);
        // One row is enough to prove that an encrypted password exists. The answer is kept in a
        // variable so that the cursor is closed before the refusal throws.
        const bool encrypted = rows->fetch();
        rows->close();
        if (encrypted)
            controller.refuseMadeKeyFile("a replication peer's 'console_pass'");
    }

    // Two peers writing into one log folder would each send a part of the changes.
    {
        // COALESCE turns a null column into an empty text, and the order by PK makes the refusal
        // name the same pair of peers at each start.
        auto peers = attachment.prepare(*transaction,
                                        "SELECT COALESCE(TARGET, ''), COALESCE(LOG_DIR, '') FROM "
                                        "QEL_REP_PEERS ORDER BY PK",
                                        "replication peers' log folders");
        auto rows = peers->open(*transaction);
        std::map<std::string, std::string> targets;
        while (rows->fetch()) {
            const std::string target = peers->output().text(0, attachment, *transaction);
            const std::string logFolder = CReplicatePeerInfo::logFolder(
                target, peers->output().text(1, attachment, *transaction));
            // emplace does not overwrite: if peer A already holds folder "x", adding "x" for peer
            // B returns added as false and taken pointing at A's entry. That is how the message
            // can name both peers.
            const auto [taken, added] = targets.emplace(logFolder, target);
            if (!added) {
                rows->close();
                refuse(CMessage("Replication peers '%1' and '%2' have the same log folder '%3'.")
                       << taken->second << target << logFolder);
            }
        }
        rows->close();
    }

    const std::string folder =
        catalogueFolder.empty() ? controller.databasePath() : catalogueFolder;
    const std::string statementsFile = controller.config()->getOr(
        CConfigNames::keySystemDbStatementsFile(), "sql_statements.spec");
    CDBStatementFileReader statements(&controller);
    statements.execute(folder, statementsFile);
    // Without this test an empty catalogue would pass, since the loop below would have nothing to
    // check.
    if (statements.statements().empty())
        QEL_THROW_STATIC(CException, "CFbStartupCheck::run",
                         CMessage("Cannot read the statement catalogue '%1/%2'.")
                             << folder << statementsFile,
                         CMessage("It holds no statements."));
    CDBTableGroupFileReader groups(&controller);
    groups.execute(folder, controller.config()->getOr(CConfigNames::keySystemDbTableGroupsFile(),
                                                      "sql_table_groups.spec"));
    for (const auto& [name, spec] : statements.statements()) {
        // Comes before the placeholder test, so the group is checked even for statements that are
        // not prepared here. It also ensures that the group exists before find() is asked for it
        // below.
        if (!groups.hasGroup(spec.group()))
            refuse(CMessage("Statement '%1' names table group '%2', which the table-group "
                            "catalogue does not hold.")
                   << name << spec.group());
        if (!onlyTableNamed(spec.statement()))
            continue;
        // Statements of a group named by patterns are written for the tables of some classes
        // only, which may come after the open; those of a group that names its tables are
        // checked. Of several, one table that takes it is enough.
        const auto& named = groups.find(spec.group()).tables();
        // Keeps the first failure only. If a group names A and B and A fails but B prepares, the
        // statement passes; if both fail, A is reported with its reason. If the group names no
        // record table, nothing is tried, failed stays empty and the statement passes.
        std::string failed;
        std::string reason;
        bool prepared = false;
        for (const std::string& table : tables) {
            // Group tables are matched in the spelling of the DDL, not in the upper-case form used
            // for the stored names.
            if (prepared || named.count(table) == 0)
                continue;
            // Each table needs a fresh copy, because the replacement consumes the placeholder.
            std::string text = spec.statement();
            CDBStatementText::replaceTableNames(text, table);
            try {
                // Preparing makes the engine resolve tables and columns without running the
                // statement, so even one that changes rows can be checked within a read
                // transaction.
                attachment.prepare(*transaction, text, name);
                prepared = true;
            } catch (CException& e) {
                if (failed.empty()) {
                    failed = table;
                    reason = e.reason().text();
                }
            }
        }
        if (!prepared && !failed.empty())
            refuse(CMessage("Statement '%1' does not prepare for table '%2'. (%3)")
                   << name << failed << reason);
    }
    transaction->commit();
}

} // namespace qel::host
