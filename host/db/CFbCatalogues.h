// host/db/CFbCatalogues.h
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace qel::host {

/// The statement catalogues shipped in host/db (the "*.spec" files), built into the plug-in:
/// file name and text. The plug-in puts each into the database folder when it is missing
/// there, where the persistence layer reads them; a file that is there stays as it is.
class CFbCatalogues {
public:
    using Script = std::pair<std::string, std::string>;
    static const std::vector<Script>& scripts();
    /// Writes the catalogues that the folder lacks; returns the names written.
    static std::vector<std::string> install(const std::string& folder);
};

} // namespace qel::host
