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
    // Without O_NONBLOCK the open of a FIFO would wait for a writer; a device never ends.
    struct stat status {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int error = fd < 0 || ::fstat(fd, &status) != 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    if (error != 0)
        QEL_THROW_SYSTEM(CException, "CHostRecordsFile::apply",
                         CMessage("Cannot open file '%1'.") << path, error);
    if (!S_ISREG(status.st_mode))
        QEL_THROW(CException, "CHostRecordsFile::apply", CMessage("Cannot open file '%1'.") << path,
                  CMessage("Not a regular file."));
    if (static_cast<uint64_t>(status.st_size) > kMaxFileBytes)
        QEL_THROW(CException, "CHostRecordsFile::apply", CMessage("Cannot open file '%1'.") << path,
                  CMessage("The file is longer than %1 bytes.") << kMaxFileBytes);
    _linesRead = 0;
    _applied = 0;
    _stale = 0;
    _transactionStart = 0;
    execute(".", path);
}

uint32_t CHostRecordsFile::readRecord(std::istream& in, std::string& record) {
    // The comment lines before a record are passed over here, so that the record's first line
    // is known; the reader takes the file from that line on.
    uint32_t skipped = 0;
    for (std::string line;;) {
        const std::istream::pos_type at = in.tellg();
        if (at == std::istream::pos_type(-1) || !std::getline(in, line))
            break;
        qel_text::trimLeftAny(line, " \t");
        if (line.empty() || !qel_text::isOneOf(line[0], commentChars())) {
            in.seekg(at);
            break;
        }
        ++skipped;
    }
    const uint32_t count = skipped + CFileReader::readRecord(in, record);
    _start = _linesRead + skipped + 1;
    _linesRead += count;
    return count;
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
    QEL_THROW(CException, "CHostRecordsFile::apply",
              CMessage("Cannot apply the record at line %1 of '%2'.") << line << fileName(),
              CMessage("%1") << reason);
}

} // namespace qel::host
