// host/db/CFbSchema.h
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace qel::host {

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
    /// What a database made by an earlier schema gets on opening: every unique index of the
    /// record tables that it lacks (on tables it has). A table whose rows break an index fails
    /// the open with the database's reason.
    static const Script& upgrade();
};

} // namespace qel::host
