// host/CQelConsoleScript.h
#pragma once
#include "class_a/standard/CFileReader.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace qel::host {

class CQelConsoleClient;

/// What qelconsole sends: the records of its input (separated by blank lines, "#" lines
/// skipped, as in a records file), each as one console command, in order, until one is refused
/// or the connection ends.
class CQelConsoleScript : public CFileReader {
public:
    /// The program's exit status.
    enum Status : int { Acknowledged = 0, Refused = 1, Usage = 2, Failed = 3, Stale = 4 };

    /// A record the console answered stale (not applied, the rest still sent) is named on
    /// `notes`.
    CQelConsoleScript(CQelConsoleClient& client, std::ostream& notes);
    ~CQelConsoleScript() override;

    /// Sends the input's records; the status the replies give (Stale when every record was
    /// acknowledged but one or more were stale). Throws what the client throws.
    int run(std::istream& in);
    uint32_t sent() const { return _sent; }
    uint32_t stale() const { return _stale; }

protected:
    void _processRecord(const std::string& record, uint32_t line) override;

private:
    CQelConsoleClient& _client;
    std::ostream& _notes;
    int _status = Acknowledged;
    uint32_t _sent = 0;
    uint32_t _stale = 0;
};

} // namespace qel::host
