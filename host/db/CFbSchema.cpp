// host/db/CFbSchema.cpp
#include "host/db/CFbSchema.h"

#include "class_a/prst_generic/CPrstSchemas.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbResultSet.h"
#include "host/db/CFbStatement.h"
#include "host/db/CFbTransaction.h"

#include <algorithm>
#include <set>

namespace qel::host {

// Provides the scripts that build a new database and adds the indexes an older one lacks. The
// combined script list is built and sorted once, on the first call, and then shared by reference.
// For an existing database, names read from Firebird's system tables are compared in upper case
// with the same table schemas that produce the DDL, so both paths follow one definition.
const std::vector<CFbSchema::Script>& CFbSchema::all() {
    static const std::vector<Script> all = [] {
        std::vector<Script> s = scripts();
        s.emplace_back("10_tables.sql", CPrstSchemas::ddl());
        // Pairs compare by file name first, character by character, so the generated entry takes
        // its place by its "10_" prefix. A script named "9_a.sql" would sort after it and run
        // later.
        std::sort(s.begin(), s.end());
        return s;
    }();
    return all;
}

namespace {

// Upper-case names of the user tables or indexes of the database.
std::set<std::string> names(CFbAttachment& attachment, CFbTransaction& transaction,
                            const std::string& sql) {
    std::set<std::string> found;
    auto statement = attachment.prepare(transaction, sql, "schema names");
    auto rows = statement->open(transaction);
    while (rows->fetch()) {
        std::string name = statement->output().text(0, attachment, transaction);
        // Firebird can hand system names back padded with blanks: "JOBS  " has its last other
        // character at 3 and is cut from 4. For an all-blank name npos + 1 wraps to 0 and the name
        // becomes empty.
        name.erase(name.find_last_not_of(' ') + 1);
        found.insert(name);
    }
    rows->close();
    return found;
}

} // namespace

std::string CFbSchema::upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::set<std::string> CFbSchema::storedTables(CFbAttachment& attachment,
                                              CFbTransaction& transaction) {
    return names(attachment, transaction,
                 "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
}

CFbSchema::IndexUpgrade CFbSchema::addMissingIndexes(CFbAttachment& attachment) {
    std::set<std::string> tables;
    std::set<std::string> indexes;
    {
        // Both name sets are filled and the read transaction is committed before the first index
        // is created, so it does not stay open beside the write transactions.
        auto transaction = attachment.begin(CFbAttachment::Access::Read);
        tables = storedTables(attachment, *transaction);
        indexes = names(attachment, *transaction,
                        "SELECT RDB$INDEX_NAME FROM RDB$INDICES "
                        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
        transaction->commit();
    }
    IndexUpgrade upgrade;
    // One empty family name makes the inner loop run exactly once for a table that is not kept per
    // family.
    const std::vector<std::string> once = {std::string()};
    for (const CPrstTableSchema& table : CPrstSchemas::tables()) {
        for (const std::string& family : table.perFamily() ? CPrstSchemas::families() : once) {
            if (tables.count(upper(table.name(family))) == 0)
                continue;
            for (const CPrstTableSchema::Index& index : table.indexes()) {
                const std::string name = table.indexName(index, family);
                if (indexes.count(upper(name)) != 0)
                    continue;
                // The commit belongs inside the try because Firebird does deferred DDL work there,
                // so an index can fail at that point too. A name counts as created only after its
                // commit, and a failure leaves the loop running for the remaining indexes.
                try {
                    auto transaction = attachment.begin(CFbAttachment::Access::Write);
                    attachment.execute(*transaction, table.indexDdl(index, family));
                    transaction->commit();
                    upgrade.created.push_back(name);
                } catch (CException& e) {
                    upgrade.failed.emplace_back(name, e.reason().text());
                }
            }
        }
    }
    return upgrade;
}

} // namespace qel::host
