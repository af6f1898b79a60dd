// host/db/CFbOutages.h
#pragma once
#include <string>

namespace qel::host {

/// The databases on a server that this process's attachments found away, so that the log says
/// once that a database is away and once that it is back, however many attachments (one a
/// thread, one a console session) meet the outage. Safe from any thread.
class CFbOutages {
public:
    /// Marks the database away; true when it was not marked before (the caller says so).
    static bool away(const std::string& database);
    /// Marks the database back; true when it was marked away (the caller says so).
    static bool back(const std::string& database);
    static bool isAway(const std::string& database);
};

} // namespace qel::host
