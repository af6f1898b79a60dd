// host/db/CFbAttachment.cpp
#include "host/db/CFbAttachment.h"

#include "host/db/CFbClient.h"
#include "host/db/CFbConnection.h"
#include "host/db/CFbStatement.h"
#include "host/db/CFbTransaction.h"
#include "host/db/CFbUnreachable.h"

#include <ibase.h>

#include <algorithm>

namespace qel::host {

namespace {

// Opens or creates Firebird databases and runs transactions, statements and blobs on them through
// one interface pointer. The static functions build a parameter block, pick a provider and pass
// the result to the private constructor, which prepares two transaction blocks that begin reuses.
// Calls on an open attachment share _status, so a method has to check or clear it before another
// uses it. _direct records which provider made the attachment and decides who releases an
// interface once it has ended. After detach or drop the pointer is null, and only detach, drop and
// alive accept that state.
constexpr int kLockTimeoutSeconds = 10;
constexpr unsigned kSegment = 32768;

using Builder = Firebird::IXpbBuilder;

// The bytes of a parameter block; the builder goes with the call.
std::vector<unsigned char> blockBytes(Builder* builder, CFbStatus& status) {
    const unsigned char* bytes = builder->getBuffer(status.get());
    const unsigned length = builder->getBufferLength(status.get());
    // The buffer belongs to the builder, so its bytes are copied out before dispose ends it. The
    // caller must not use the builder afterwards.
    std::vector<unsigned char> out(bytes, bytes + length);
    builder->dispose();
    return out;
}

std::vector<unsigned char> makeTransactionParameters(CFbAttachment::Access access,
                                                     CFbStatus& status) {
    Builder* tpb = CFbClient::instance().util()->getXpbBuilder(status.get(), Builder::TPB,
                                                               nullptr, 0);
    // A writer that meets a row locked by another transaction waits up to 10 seconds and then gets
    // an error instead of hanging. The timeout has meaning only together with the wait tag. With
    // rec_version a read takes the last committed version of a row and does not stop at a newer
    // uncommitted one.
    if (access == CFbAttachment::Access::Write) {
        tpb->insertTag(status.get(), isc_tpb_write);
        tpb->insertTag(status.get(), isc_tpb_read_committed);
        tpb->insertTag(status.get(), isc_tpb_rec_version);
        tpb->insertTag(status.get(), isc_tpb_wait);
        tpb->insertInt(status.get(), isc_tpb_lock_timeout, kLockTimeoutSeconds);
    } else {
        tpb->insertTag(status.get(), isc_tpb_read);
        tpb->insertTag(status.get(), isc_tpb_read_committed);
        tpb->insertTag(status.get(), isc_tpb_rec_version);
    }
    return blockBytes(tpb, status);
}

} // namespace

std::vector<unsigned char> CFbAttachment::_parameters(bool create, int forcedWrites,
                                                      const CFbConnection& connection) {
    CFbStatus status;
    Builder* dpb = CFbClient::instance().util()->getXpbBuilder(status.get(), Builder::DPB,
                                                               nullptr, 0);
    // The embedded engine gets a user name without a password; the login of the connection is used
    // for a server alone.
    dpb->insertString(status.get(), isc_dpb_user_name,
                      connection.remote() ? connection.user().c_str() : "SYSDBA");
    if (connection.remote()) {
        dpb->insertString(status.get(), isc_dpb_password, connection.password().c_str());
        // Zero or less leaves the tag out, so the cache size configured elsewhere applies.
        if (connection.cacheBuffers() > 0)
            dpb->insertInt(status.get(), isc_dpb_num_buffers, connection.cacheBuffers());
    }
    // The configuration text travels in the block and so holds for this attachment alone, not for
    // the process.
    const std::string config = connection.attachmentConfig();
    dpb->insertString(status.get(), isc_dpb_config, config.c_str());
    // With NONE the engine passes text through without converting it between character sets, so
    // callers get the stored bytes.
    dpb->insertString(status.get(), isc_dpb_lc_ctype, "NONE");
    if (create) {
        // One tag sets the dialect of this attachment, the other the one stored in the new
        // database. Both have to match SQL_DIALECT_V6, which prepare and execute pass.
        dpb->insertInt(status.get(), isc_dpb_sql_dialect, 3);
        dpb->insertInt(status.get(), isc_dpb_set_db_sql_dialect, 3);
        if (connection.pageSize() > 0)
            dpb->insertInt(status.get(), isc_dpb_page_size, connection.pageSize());
    }
    // A negative value leaves the tag out and the stored setting as it is; 0 and 1 are both
    // written, which is why the test is not for zero.
    if (forcedWrites >= 0)
        dpb->insertInt(status.get(), isc_dpb_force_write, forcedWrites);
    status.check(QEL_SITE, "CFbAttachment", "CFbAttachment::_parameters",
                 CMessage("Cannot build the attachment parameters."));
    std::vector<unsigned char> bytes = blockBytes(dpb, status);
    return bytes;
}

namespace {

// The provider of a connection: the engine's own for the embedded engine, the dispatcher,
// which reaches the remote provider, for a server.
Firebird::IProvider* providerOf(const CFbConnection& connection) {
    return connection.remote() ? CFbClient::instance().dispatcher()
                               : CFbClient::instance().provider();
}

// Throws the failure of an attach or create: CFbUnreachable when the server cannot be reached.
void checkOpened(CFbStatus& status, const char* method, const CMessage& message) {
    // This test comes before the general check, so that a caller can catch an unreachable server
    // apart from other failures. With a status that reports no failure the function just returns.
    if (status.saysUnreachable())
        throwException<CFbUnreachable>(QEL_SITE, "CFbAttachment", method, message,
                                       CMessage("%1") << status.text());
    status.check(QEL_SITE, "CFbAttachment", method, message);
}

// The parameter block holds the password: it goes with the call.
void wipeBlock(std::vector<unsigned char>& block) {
    // Writing through a volatile pointer keeps the compiler from dropping the stores, since the
    // vector is not read again before it is destroyed.
    volatile unsigned char* bytes = block.data();
    for (size_t i = 0; i < block.size(); ++i)
        bytes[i] = 0;
}

} // namespace

std::unique_ptr<CFbAttachment> CFbAttachment::attach(const std::string& path, int forcedWrites) {
    // A default-constructed connection stands in for the missing argument, so both overloads run
    // through the same code.
    return attach(CFbConnection(), path, forcedWrites);
}

std::unique_ptr<CFbAttachment> CFbAttachment::create(const std::string& path) {
    return create(CFbConnection(), path);
}

std::unique_ptr<CFbAttachment> CFbAttachment::attach(const CFbConnection& connection,
                                                     const std::string& file, int forcedWrites) {
    // False makes a missing file an error like others; attachIfExists differs from this call in
    // that flag alone.
    return _attach(connection, file, forcedWrites, false);
}

std::unique_ptr<CFbAttachment> CFbAttachment::attachIfExists(const CFbConnection& connection,
                                                             const std::string& file,
                                                             int forcedWrites) {
    return _attach(connection, file, forcedWrites, true);
}

std::unique_ptr<CFbAttachment> CFbAttachment::_attach(const CFbConnection& connection,
                                                      const std::string& file, int forcedWrites,
                                                      bool unlessMissing) {
    std::vector<unsigned char> dpb = _parameters(false, forcedWrites, connection);
    // The address is both what the provider opens and what the object keeps as its path, so later
    // messages name the database as it was opened.
    const std::string path = connection.address(file);
    Firebird::IProvider* provider = providerOf(connection);
    CFbStatus status;
    Firebird::IAttachment* attachment = provider->attachDatabase(
        status.get(), path.c_str(), static_cast<unsigned>(dpb.size()), dpb.data());
    // Wiped before the status is looked at, so that the password bytes in this block are gone on
    // the null return and on a throw as well.
    wipeBlock(dpb);
    // Has to come before checkOpened, which would turn the same answer into an exception.
    if (unlessMissing && status.saysNoFile())
        return nullptr;
    checkOpened(status, "CFbAttachment::attach", CMessage("Cannot open database '%1'.") << path);
    // The constructor is private, so std::make_unique cannot reach it. Comparing the provider with
    // the dispatcher yields the flag that later decides about releases.
    return std::unique_ptr<CFbAttachment>(
        new CFbAttachment(attachment, path, provider != CFbClient::instance().dispatcher(),
                          connection.remote()));
}

std::unique_ptr<CFbAttachment> CFbAttachment::create(const CFbConnection& connection,
                                                     const std::string& file) {
    // Passing 0 writes the forced-writes tag with the value off. The block has no overwrite tag,
    // so the engine refuses a file that exists.
    std::vector<unsigned char> dpb = _parameters(true, 0, connection);
    const std::string path = connection.address(file);
    Firebird::IProvider* provider = providerOf(connection);
    CFbStatus status;
    Firebird::IAttachment* attachment = provider->createDatabase(
        status.get(), path.c_str(), static_cast<unsigned>(dpb.size()), dpb.data());
    wipeBlock(dpb);
    checkOpened(status, "CFbAttachment::create",
                CMessage("Cannot create database '%1'.") << path);
    return std::unique_ptr<CFbAttachment>(
        new CFbAttachment(attachment, path, provider != CFbClient::instance().dispatcher(),
                          connection.remote()));
}

CFbAttachment::CFbAttachment(Firebird::IAttachment* attachment, const std::string& path,
                             bool direct, bool remote)
    : _attachment(attachment), _path(path), _direct(direct), _remote(remote) {
    // Both blocks are built once here, so begin only has to choose one.
    _writeParameters = makeTransactionParameters(Access::Write, _status);
    _readParameters = makeTransactionParameters(Access::Read, _status);
    _status.clear();
}

CFbAttachment::~CFbAttachment() {
    // Harmless after an explicit detach or drop, as the null pointer makes this call return at
    // once.
    detach();
}

void CFbAttachment::detach() {
    if (_attachment == nullptr)
        return;
    // Once the client has stopped, its interfaces must not be called any more, so the pointer is
    // only forgotten.
    if (CFbClient::stopped()) {
        _attachment = nullptr;
        return;
    }
    // A successful detach through the dispatcher ends the interface by itself, and releasing it
    // again would be one release too many. After a failed detach the reference is still held, so
    // it is released for either provider.
    _attachment->detach(_status.get());
    // The engine's own interface stays behind a detach, as its ended statements' do.
    if (_status.failed() || _direct)
        _attachment->release();
    _attachment = nullptr;
    _status.clear();
}

bool CFbAttachment::alive() {
    if (_attachment == nullptr || CFbClient::stopped())
        return false;
    // A ping makes a round trip to the database without needing a transaction. The status is
    // cleared afterwards, so a lost server leaves no old error for the next call.
    _attachment->ping(_status.get());
    const bool answered = !_status.failed();
    _status.clear();
    return answered;
}

void CFbAttachment::drop() {
    if (_attachment == nullptr || CFbClient::stopped()) {
        _attachment = nullptr;
        return;
    }
    _attachment->dropDatabase(_status.get());
    // When the database cannot be removed, the attachment still has to end. The status is cleared
    // first, so that detach judges its own result, and the pointer is null on this way out too.
    if (_status.failed()) {
        _status.clear();
        detach();
        return;
    }
    if (_direct)
        _attachment->release();
    _attachment = nullptr;
}

std::unique_ptr<CFbTransaction> CFbAttachment::begin(Access access) {
    // Bound by reference to the stored block; nothing is rebuilt for a transaction.
    const std::vector<unsigned char>& tpb =
        access == Access::Write ? _writeParameters : _readParameters;
    CFbClient::checkRunning("CFbAttachment::begin");
    Firebird::ITransaction* transaction = _attachment->startTransaction(
        _status.get(), static_cast<unsigned>(tpb.size()), tpb.data());
    QEL_FB_CHECK(_status, "CFbAttachment::begin",
                 CMessage("Cannot start a transaction in database '%1'.") << _path);
    // The new transaction is told about _direct because its own interface follows the same release
    // rule.
    return std::make_unique<CFbTransaction>(transaction, _status, _direct);
}

std::unique_ptr<CFbStatement> CFbAttachment::prepare(CFbTransaction& transaction,
                                                     const std::string& sql,
                                                     const std::string& name) {
    CFbClient::checkRunning("CFbAttachment::prepare");
    // The length 0 tells the engine to find the end of the text at its terminating zero. The
    // prefetch flag brings the parameter and column descriptions along with the prepare, which
    // saves later requests.
    Firebird::IStatement* statement =
        _attachment->prepare(_status.get(), transaction.get(), 0, sql.c_str(), SQL_DIALECT_V6,
                             Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    QEL_FB_CHECK(_status, "CFbAttachment::prepare",
                 CMessage("Cannot prepare statement '%1'.") << name);
    return std::make_unique<CFbStatement>(statement, *this, name);
}

void CFbAttachment::execute(CFbTransaction& transaction, const std::string& sql) {
    CFbClient::checkRunning("CFbAttachment::execute");
    // The four null arguments stand for input and output descriptions and buffers, so a statement
    // with parameters or a result row does not belong here.
    _attachment->execute(_status.get(), transaction.get(), 0, sql.c_str(), SQL_DIALECT_V6,
                         nullptr, nullptr, nullptr, nullptr);
    QEL_FB_CHECK(_status, "CFbAttachment::execute",
                 CMessage("Cannot run a schema statement in database '%1'.") << _path);
}

int64_t CFbAttachment::pageFetches() {
    CFbClient::checkRunning("CFbAttachment::pageFetches");
    // The request is a list of items closed by isc_info_end; the answer comes back in the same
    // item form.
    const unsigned char items[] = {isc_info_fetches, isc_info_end};
    unsigned char buffer[32] = {};
    _attachment->getInfo(_status.get(), sizeof items, items, sizeof buffer, buffer);
    QEL_FB_CHECK(_status, "CFbAttachment::pageFetches",
                 CMessage("Cannot read the page fetches of database '%1'.") << _path);
    // The item, its value's length in two bytes, then the value, all little-endian.
    if (buffer[0] != isc_info_fetches)
        return -1;
    // The low byte comes first: bytes 4 and 0 give a length of 4.
    const unsigned length = buffer[1] | (static_cast<unsigned>(buffer[2]) << 8);
    // More than 8 bytes would not fit the result and would shift beyond its width.
    if (length > 8 || 3 + length > sizeof buffer)
        return -1;
    int64_t value = 0;
    // Byte i is moved up by 8 * i bits. The value bytes 10 27 00 00 (hex) give 16 + 39 * 256 =
    // 10000.
    for (unsigned i = 0; i < length; ++i)
        value |= static_cast<int64_t>(buffer[3 + i]) << (8 * i);
    return value;
}

void CFbAttachment::readBlob(CFbTransaction& transaction, const ISC_QUAD& id,
                             std::string& bytes) {
    CFbClient::checkRunning("CFbAttachment::readBlob");
    // The engine takes a pointer it may write through, so it gets a copy of the constant id.
    ISC_QUAD blobId = id;
    Firebird::IBlob* blob = _attachment->openBlob(_status.get(), transaction.get(), &blobId, 0,
                                                  nullptr);
    QEL_FB_CHECK(_status, "CFbAttachment::readBlob", CMessage("Cannot read a blob."));
    // Emptied only after the blob has opened, so a failed open leaves the caller's text alone. A
    // failure further on can leave part of the blob in it.
    bytes.clear();
    char buffer[kSegment];
    for (;;) {
        unsigned got = 0;
        const int result = blob->getSegment(_status.get(), sizeof buffer, buffer, &got);
        // RESULT_SEGMENT means that the segment is longer than the buffer and its rest follows
        // with the next call. The pieces are joined without a mark, so segment borders are lost.
        if (result == Firebird::IStatus::RESULT_OK || result == Firebird::IStatus::RESULT_SEGMENT) {
            bytes.append(buffer, got);
            continue;
        }
        break;
    }
    // The end of the data and an error both leave the loop; the status tells them apart.
    if (_status.failed()) {
        // The text is taken before the release, while the status still describes the failed read.
        const std::string reason = _status.text();
        blob->release();
        throwFirebird(QEL_SITE, typeName<decltype(this)>(), "CFbAttachment::readBlob",
                      CMessage("Cannot read a blob."), reason, this);
    }
    // Releasing a blob that was read closes it (see CFbResultSet::close).
    blob->release();
}

ISC_QUAD CFbAttachment::writeBlob(CFbTransaction& transaction, const std::string& bytes) {
    CFbClient::checkRunning("CFbAttachment::writeBlob");
    ISC_QUAD id{};
    Firebird::IBlob* blob = _attachment->createBlob(_status.get(), transaction.get(), &id, 0,
                                                    nullptr);
    QEL_FB_CHECK(_status, "CFbAttachment::writeBlob", CMessage("Cannot write a blob."));
    // Text of 70000 bytes goes out as segments of 32768, 32768 and 4464. Empty text writes no
    // segment but still makes a blob. The loop stops at the first failure, so its status is kept.
    for (size_t at = 0; at < bytes.size() && !_status.failed(); at += kSegment) {
        const size_t length = std::min<size_t>(kSegment, bytes.size() - at);
        blob->putSegment(_status.get(), static_cast<unsigned>(length), bytes.data() + at);
    }
    // Closing completes the blob, so a failure here counts like a failed segment and the id is not
    // returned.
    if (!_status.failed())
        blob->close(_status.get());
    if (_status.failed()) {
        const std::string reason = _status.text();
        blob->release();
        throwFirebird(QEL_SITE, typeName<decltype(this)>(), "CFbAttachment::writeBlob",
                      CMessage("Cannot write a blob."), reason, this);
    }
    // The close has already ended an interface of the dispatcher; one of the embedded engine still
    // needs its release.
    if (_direct)
        blob->release();
    return id;
}

} // namespace qel::host
