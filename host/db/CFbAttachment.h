// host/db/CFbAttachment.h
#pragma once
#include "host/db/CFbStatus.h"

#include <firebird/Interface.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qel::host {

class CFbConnection;
class CFbStatement;
class CFbTransaction;

/// One attachment to one database, used by one thread: of the embedded engine, whose
/// attachments name its provider alone so that no server is ever asked, or of a server
/// (CFbConnection).
class CFbAttachment {
public:
    enum class Access { Write, Read };

    /// Attaches to an existing database; a forced-writes setting of 0 or 1 is stored in it.
    static std::unique_ptr<CFbAttachment> attach(const std::string& path, int forcedWrites = -1);
    /// Creates the database file, with writes that do not wait for the disk until the setting
    /// is changed; fails when the file exists.
    static std::unique_ptr<CFbAttachment> create(const std::string& path);
    /// attach and create where the connection says, with its login, page cache and page size;
    /// the file is the path on the server for a server's connection.
    static std::unique_ptr<CFbAttachment> attach(const CFbConnection& connection,
                                                 const std::string& file, int forcedWrites = -1);
    static std::unique_ptr<CFbAttachment> create(const CFbConnection& connection,
                                                 const std::string& file);
    /// attach, but null when the file does not exist (the server's answer for a server).
    static std::unique_ptr<CFbAttachment> attachIfExists(const CFbConnection& connection,
                                                         const std::string& file,
                                                         int forcedWrites = -1);
    ~CFbAttachment();
    CFbAttachment(const CFbAttachment&) = delete;
    CFbAttachment& operator=(const CFbAttachment&) = delete;

    /// Detaches now; rollback of what is still running is the engine's.
    void detach();
    /// Whether the database still answers (a server's may be gone); never throws.
    bool alive();
    /// Removes the database, detaching; never throws (a failure leaves the file).
    void drop();
    Firebird::IAttachment* get() const { return _attachment; }
    CFbStatus& status() { return _status; }
    const std::string& path() const { return _path; }
    /// Whether the attachment is the embedded engine's own, whose ended interfaces are still
    /// to be released; those of the dispatcher release themselves.
    bool direct() const { return _direct; }
    /// Whether the database is a server's: path() is then "server:file".
    bool remote() const { return _remote; }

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
    CFbAttachment(Firebird::IAttachment* attachment, const std::string& path, bool direct,
                  bool remote);
    static std::unique_ptr<CFbAttachment> _attach(const CFbConnection& connection,
                                                  const std::string& file, int forcedWrites,
                                                  bool unlessMissing);
    static std::vector<unsigned char> _parameters(bool create, int forcedWrites,
                                                  const CFbConnection& connection);

    Firebird::IAttachment* _attachment;
    std::string _path;
    bool _direct;
    bool _remote;
    CFbStatus _status;
    std::vector<unsigned char> _writeParameters;
    std::vector<unsigned char> _readParameters;
};

} // namespace qel::host
