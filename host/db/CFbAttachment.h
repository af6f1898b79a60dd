// host/db/CFbAttachment.h
#pragma once
#include "host/db/CFbStatus.h"

#include <firebird/Interface.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qel::host {

class CFbStatement;
class CFbTransaction;

/// One attachment of the embedded engine to one database file, used by one thread. Every
/// attachment names the embedded provider alone, so no server is ever asked.
class CFbAttachment {
public:
    enum class Access { Write, Read };

    /// Attaches to an existing database; a forced-writes setting of 0 or 1 is stored in it.
    static std::unique_ptr<CFbAttachment> attach(const std::string& path, int forcedWrites = -1);
    /// Creates the database file, with writes that do not wait for the disk until the setting
    /// is changed; fails when the file exists.
    static std::unique_ptr<CFbAttachment> create(const std::string& path);
    ~CFbAttachment();
    CFbAttachment(const CFbAttachment&) = delete;
    CFbAttachment& operator=(const CFbAttachment&) = delete;

    /// Detaches now; rollback of what is still running is the engine's.
    void detach();
    Firebird::IAttachment* get() const { return _attachment; }
    CFbStatus& status() { return _status; }
    const std::string& path() const { return _path; }

    /// Read-committed transactions: writers wait a bounded time for locked rows, readers
    /// take no locks.
    std::unique_ptr<CFbTransaction> begin(Access access);
    /// The parameter block `begin` starts a transaction of that access with.
    const std::vector<unsigned char>& transactionParameters(Access access) const {
        return access == Access::Write ? _writeParameters : _readParameters;
    }
    /// Prepares a statement; the name only labels failures.
    std::unique_ptr<CFbStatement> prepare(CFbTransaction& transaction, const std::string& sql,
                                          const std::string& name);
    /// Runs one statement without parameters or results (schema statements).
    void execute(CFbTransaction& transaction, const std::string& sql);

    /// Database pages this attachment has read from the engine's cache (or the disk) so far.
    int64_t pageFetches();

    /// The blob's bytes in place of `bytes`' text (whose room is reused).
    void readBlob(CFbTransaction& transaction, const ISC_QUAD& id, std::string& bytes);
    ISC_QUAD writeBlob(CFbTransaction& transaction, const std::string& bytes);

private:
    CFbAttachment(Firebird::IAttachment* attachment, const std::string& path);
    static std::vector<unsigned char> _parameters(bool create, int forcedWrites);

    Firebird::IAttachment* _attachment;
    std::string _path;
    CFbStatus _status;
    std::vector<unsigned char> _writeParameters;
    std::vector<unsigned char> _readParameters;
};

} // namespace qel::host
