// host/db/CFbDatabase.h
#pragma once
#include <memory>
#include <string>

namespace qel::host {

class CFbAttachment;
class CFbConnection;

/// The database file of a name in a folder: "<folder>/<name>.fdb". A missing file is built
/// aside in a private folder (the file with mode 0600, the schema scripts run in it) and only
/// then moved into place, so that nobody ever sees it half made or readable by others, and two
/// threads or processes that create it at once end up with one of their files.
class CFbDatabase {
public:
    /// Attaches to the database, creating it first when it is missing.
    static std::unique_ptr<CFbAttachment> open(const std::string& folder, const std::string& name,
                                               bool& created);
    /// open where the connection says: on a server the file is "<folder>/<name>.fdb" of the
    /// server's machine, made there with its schema when the server says it is missing (and
    /// removed again when the schema does not go in).
    static std::unique_ptr<CFbAttachment> open(const CFbConnection& connection,
                                               const std::string& folder, const std::string& name,
                                               bool& created);
    static std::string fileName(const std::string& folder, const std::string& name);
    /// Refuses names that would leave the folder or hide the file: empty, "/", a leading dot.
    static void checkName(const std::string& name);

private:
    static void _create(const CFbConnection& connection, const std::string& folder,
                        const std::string& name, const std::string& file);
    static std::unique_ptr<CFbAttachment> _openOnServer(const CFbConnection& connection,
                                                        const std::string& file, bool& created);
};

} // namespace qel::host
