// host/db/CFbSchema.h
#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qel::host {

class CFbAttachment;
class CFbTransaction;

/// The schema of a new database: the framework's own scripts shipped in host/db/schema, built
/// into the plug-in, and the tables of the record classes, made from their schema tables.
class CFbSchema {
public:
    using Script = std::pair<std::string, std::string>;
    /// The shipped scripts: file name and text, in file-name order.
    static const std::vector<Script>& scripts();
    /// The shipped scripts and "10_tables.sql", the record tables' DDL, in name order. A new
    /// database runs them all, in this order.
    static const std::vector<Script>& all();

    /// What bringing an older database's indexes up to date did.
    struct IndexUpgrade {
        std::vector<std::string> created;
        /// Index name and the engine's reason (a unique index over rows that repeat a value).
        std::vector<std::pair<std::string, std::string>> failed;
    };
    /// Creates every index of the record tables that the database lacks, one transaction
    /// each; a table the database does not have is left alone.
    static IndexUpgrade addMissingIndexes(CFbAttachment& attachment);
    /// The upper-case names of the database's user tables.
    static std::set<std::string> storedTables(CFbAttachment& attachment,
                                              CFbTransaction& transaction);
    static std::string upper(std::string text);
};

} // namespace qel::host
