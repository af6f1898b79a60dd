// host/db/CFbCheckOnly.h
#pragma once
#include <string>

namespace qel {
class CMasterController;
} // namespace qel

namespace qel::host {

class CFbConnection;

/// The database plug-in's initialize while the host only checks (CMasterController::checkOnly):
/// the database is checked as a start checks it (CFbStartupCheck: its record tables, the
/// peers, the statement catalogues, the key file a start would make) and nothing is made,
/// upgraded or installed. Opened in place when the host starts next (checkInPlace); otherwise
/// ("qelhost --check") a private copy in the temporary folder is opened, so that the file is
/// neither changed nor locked, and a database that another process (a running host) has open
/// is not checked: a warning says so. A database that does not exist yet is made by the first
/// start; the shipped catalogues stand for missing ones.
class CFbCheckOnly {
public:
    CFbCheckOnly() = delete;

    /// Throws what the start would refuse; 0 otherwise.
    static int run(CMasterController& controller, const CFbConnection& connection,
                   const std::string& folder, const std::string& name);

private:
    static int _runOnServer(CMasterController& controller, const CFbConnection& connection,
                            const std::string& folder, const std::string& file);
};

} // namespace qel::host
