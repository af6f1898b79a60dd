// host/CHostRecordsFile.cpp
#include "host/CHostRecordsFile.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/qel_text.h"
#include "host/console/CReplicationApplier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qel::host {

CHostRecordsFile::CHostRecordsFile(CMasterController* controller, CISystemBusFactory* bus)
    : _applier(std::make_unique<CReplicationApplier>(controller, bus)) {}

CHostRecordsFile::~CHostRecordsFile() = default;

void CHostRecordsFile::apply(const std::string& path) {
    check(path);
    _linesRead = 0;
    _applied = 0;
    _stale = 0;
    _transactionStart = 0;
    execute(".", path);
}

void CHostRecordsFile::check(const std::string& path) {
    // Without O_NONBLOCK the open of a FIFO would wait for a writer; a device never ends.
    struct stat status {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int error = fd < 0 || ::fstat(fd, &status) != 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    if (error != 0)
        QEL_THROW_SYSTEM_STATIC(CException, "CHostRecordsFile::check",
                                CMessage("Cannot open file '%1'.") << path, error);
    if (!S_ISREG(status.st_mode))
        QEL_THROW_STATIC(CException, "CHostRecordsFile::check",
                         CMessage("Cannot open file '%1'.") << path,
                         CMessage("Not a regular file."));
    if (static_cast<uint64_t>(status.st_size) > kMaxFileBytes)
        QEL_THROW_STATIC(CException, "CHostRecordsFile::check",
                         CMessage("Cannot open file '%1'.") << path,
                         CMessage("The file is longer than %1 bytes.") << kMaxFileBytes);
}

size_t CHostRecordsFile::maxRecordBytes() const {
    return _applier->maxBytes();
}

bool CHostRecordsFile::_readLine(std::istream& in, std::string& line, const std::string& record) {
    // The record's first line is the first that is not a comment.
    ++_linesRead;
    if (record.empty())
        _start = _linesRead;
    // Room for the line's text and its line feed.
    const size_t most = maxRecordBytes();
    return _readBounded(in, line, record.size() < most ? most - record.size() - 1 : 0);
}

bool CHostRecordsFile::_readBounded(std::istream& in, std::string& line, size_t room) const {
    // Read through the buffer, so that nothing past room is kept: blanks before the text are
    // dropped, those after it are counted only while they fit (the end of the line trims them).
    std::streambuf& buffer = *in.rdbuf();
    line.clear();
    bool text = false;
    bool comment = false;
    size_t blanksPast = 0;
    for (;;) {
        int got = 0;
        try {
            got = buffer.sbumpc();
        } catch (const std::exception&) {
            // The stream's own reads take a failed read for a bad stream.
            in.setstate(std::ios::badbit);
            return false;
        }
        if (got == std::streambuf::traits_type::eof()) {
            in.setstate(std::ios::eofbit);
            break;
        }
        const char c = static_cast<char>(got);
        if (c == '\n')
            break;
        if (comment)
            continue;
        const bool blank = c == ' ' || c == '\t' || c == '\r';
        if (!text) {
            if (c == ' ' || c == '\t')
                continue;
            comment = qel_text::isOneOf(c, commentChars());
            text = !comment;
            if (comment)
                continue;
        }
        if (blank && (line.size() >= room || blanksPast != 0))
            ++blanksPast;
        else if (line.size() >= room || blanksPast != 0)
            _refuseLong();
        else
            line += c;
    }
    if (comment)
        return false;
    qel_text::trimRightAny(line, " \r\n\t");
    return true;
}

void CHostRecordsFile::_refuseLong() const {
    CMessage reason("The record holds more than %1 bytes, the most of a transaction ('%2').");
    reason << static_cast<uint64_t>(maxRecordBytes()) << CReplicationApplier::keyMaxBytes();
    _refuse(_start, reason.text());
}

void CHostRecordsFile::_processRecord(const std::string& record, uint32_t) {
    const bool begins = record == "begin_transaction\n";
    const CConsoleReply reply = _applier->execute(record);
    const CStringMap* last = reply.records.empty() ? nullptr : &reply.records.back();
    if (last == nullptr || last->getOr("code", "") != "ack") {
        // Whatever the transaction held so far goes with it.
        _applier->execute("abort_transaction");
        _refuse(_start, last == nullptr ? std::string("No reply.") : last->getOr("message", ""));
    }
    if (begins)
        _transactionStart = _start;
    if (record.rfind("sync_", 0) == 0) {
        // An acknowledgement with a message is the applier's stale answer.
        if (last->exists("message"))
            ++_stale;
        else
            ++_applied;
    }
}

void CHostRecordsFile::end() {
    if (!_applier->inTransaction())
        return;
    _applier->execute("abort_transaction");
    _refuse(_transactionStart, "The file ends before the transaction's 'end_transaction'.");
}

void CHostRecordsFile::_refuse(uint32_t line, const std::string& reason) const {
    QEL_THROW(CException, "CHostRecordsFile::_refuse",
              CMessage("Cannot apply the record at line %1 of '%2'.") << line << fileName(),
              CMessage("%1") << reason);
}

} // namespace qel::host
