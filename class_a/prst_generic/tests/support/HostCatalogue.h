// class_a/prst_generic/tests/support/HostCatalogue.h
#pragma once
#include <fstream>
#include <sstream>
#include <string>

namespace qel::test {

/// The host's catalogue file of that name.
inline std::string hostCatalogue(const std::string& name) {
    std::ifstream in(std::string(QEL_HOST_DB_DIR) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Writes the host's statement and table-group catalogues into the folder.
template <class FOLDER>
void writeHostCatalogues(FOLDER& folder) {
    folder.write("sql_statements.spec", hostCatalogue("sql_statements.spec"));
    folder.write("sql_table_groups.spec", hostCatalogue("sql_table_groups.spec"));
}

} // namespace qel::test
