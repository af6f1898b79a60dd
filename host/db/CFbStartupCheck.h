// host/db/CFbStartupCheck.h
#pragma once
#include <string>

namespace qel {
class CMasterController;
} // namespace qel

namespace qel::host {

class CFbAttachment;

/// What the plug-ins need of a database, checked when the host opens it, so that start-up
/// fails naming the fault instead of a plug-in failing at first use: every record table, a
/// statement catalogue that holds statements, each naming a known table group and, when the
/// group names its tables, prepared for one of them (those written only for the table's name;
/// the others are expanded by their proxies), and replication peers that each have a log
/// folder of their own.
class CFbStartupCheck {
public:
    CFbStartupCheck() = delete;

    /// Throws "Cannot open the database '<file>'." with the missing table, the statement that
    /// does not prepare or the two peers of one log folder as the reason; a catalogue that
    /// cannot be read throws its reader's failure, an empty one "Cannot read the statement
    /// catalogue '<path>'.". The catalogues are read from the catalogue folder, the database
    /// folder when it is empty.
    static void run(CFbAttachment& attachment, CMasterController& controller,
                    const std::string& file, const std::string& catalogueFolder = std::string());
};

} // namespace qel::host
