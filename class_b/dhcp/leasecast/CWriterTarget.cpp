// class_b/dhcp/leasecast/CWriterTarget.cpp
#include "class_b/dhcp/leasecast/CWriterTarget.h"

#include "class_b/dhcp/leasecast/CSyncConstants.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStat.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <utility>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace qel {

CWriterTarget::CWriterTarget(CMasterController* controller, const std::string& folder,
                             const CReplicatePeerInfo& peer)
    : _peer(peer), _folder(folder), _log(controller, folder, CSyncConstants::workingFileName(),
                                         CSyncConstants::workingFileName()) {}

void CWriterTarget::_prepareWorkingFile() {
    const std::string path = _log.workingPath();
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
        ::close(fd);
    // A failure shows when the stream opens the file.
}

uint64_t CWriterTarget::_cutToWholeRecords() {
    const std::string path = _log.workingPath();
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    struct stat status {};
    uint64_t whole = 0;
    if (::fstat(fd, &status) == 0 && status.st_size > 0) {
        // Records end with an empty line: the last "\n\n" ends the last whole record. Each
        // chunk reaches one byte into the one after it, so that no pair is split.
        const uint64_t size = static_cast<uint64_t>(status.st_size);
        const uint64_t chunkSize = 65536;
        std::vector<char> chunk;
        for (uint64_t end = size; end > 0;) {
            const uint64_t start = end > chunkSize ? end - chunkSize : 0;
            chunk.resize(std::min(end + 1, size) - start);
            if (::pread(fd, chunk.data(), chunk.size(), static_cast<off_t>(start)) !=
                static_cast<ssize_t>(chunk.size())) {
                whole = size;
                break;
            }
            const size_t at = std::string_view(chunk.data(), chunk.size()).rfind("\n\n");
            if (at != std::string_view::npos) {
                whole = start + at + 2;
                break;
            }
            end = start;
        }
        // A context record with no change after it goes too.
        char tail[32];
        const uint64_t back = std::min<uint64_t>(whole, sizeof tail);
        if (back > 0 && ::pread(fd, tail, back, static_cast<off_t>(whole - back)) ==
                            static_cast<ssize_t>(back)) {
            const std::string_view text(tail, back);
            const size_t start = text.substr(0, back - 2).rfind("\n\n");
            const size_t record = start == std::string_view::npos ? 0 : start + 2;
            if ((record > 0 || back == whole) && text.substr(record).rfind("set_context=", 0) == 0)
                whole -= back - record;
        }
        if (whole != size && ::ftruncate(fd, static_cast<off_t>(whole)) != 0)
            whole = size;
    }
    ::close(fd);
    return whole;
}

void CWriterTarget::open() {
    if (_open)
        return;
    _prepareWorkingFile();
    // Left by a run that ended without closing it: sent on its own, never with a torn record.
    const bool leftover = _cutToWholeRecords() > 0;
    _log.stream();
    if (_firstVersion < 0)
        _firstVersion = _log.version();
    if (leftover) {
        _log.close();
        _log.stream();
    }
    _open = true;
    _records = 0;
    _bytes = 0;
    _whole = 0;
    _lastFamily = CProtocolFamily(1);
}

void CWriterTarget::reopen() {
    close();
    open();
    _lastFamily = CProtocolFamily(1);
}

void CWriterTarget::close() {
    if (!_open)
        return;
    flush();
    _open = false;
    _log.close();
}

void CWriterTarget::discard() {
    _buffer.clear();
    _bufferClasses.clear();
    if (_open) {
        _open = false;
        _log.stream().close();
    }
    const std::string path = _log.workingPath();
    if (qel::CStat::exists(path))
        qel::CStat::rm(path);
}

void CWriterTarget::discardWritten() {
    discard();
    if (_firstVersion < 0)
        return;
    // Versions only grow: what this target closed lies between its first and its next number.
    for (int32_t version = _firstVersion; version >= 0 && version <= _log.version(); ++version) {
        const std::string path = _log.versionPath(version);
        if (qel::CStat::exists(path))
            qel::CStat::rm(path);
    }
}

uint64_t CWriterTarget::_closeAfterFailure() {
    _open = false;
    _buffer.clear();
    _bufferClasses.clear();
    // The stream lets go of what it still holds before the file is cut, so nothing of the
    // torn record follows the cut.
    _log.stream().clear();
    _log.stream().close();
    const std::string path = _log.workingPath();
    struct stat status {};
    const uint64_t reached =
        ::stat(path.c_str(), &status) == 0 ? static_cast<uint64_t>(status.st_size) : _whole;
    if (::truncate(path.c_str(), static_cast<off_t>(_whole)) != 0 && _whole == 0)
        ::unlink(path.c_str());
    _log.close();
    return reached;
}

void CWriterTarget::flush() {
    if (_buffer.empty() || !_open)
        return;
    // One write: the stream hands every output operation to the file at once.
    std::ofstream& out = _log.stream();
    out.write(_buffer.data(), static_cast<std::streamsize>(_buffer.size()));
    if (!out) {
        const int error = errno;
        // The records gathered may be of several classes: the error names the class of the
        // record the file could not take, the first one not written whole.
        const std::vector<std::pair<size_t, std::string>> classes = std::move(_bufferClasses);
        // The log keeps its whole records and goes to the peer; the next record opens a new one.
        const uint64_t reached = _closeAfterFailure();
        const uint64_t written = reached > _whole ? reached - _whole : 0;
        auto failed = std::upper_bound(
            classes.begin(), classes.end(), written,
            [](uint64_t at, const std::pair<size_t, std::string>& run) { return at < run.first; });
        const std::string className = failed == classes.begin() ? "" : std::prev(failed)->second;
        QEL_THROW_SYSTEM(qel::CException, "CWriterTarget::flush",
                         qel::CMessage("Cannot write a change of class '%1' for server %2 to "
                                       "transaction log '%3'.")
                             << className << _peer.target() << _log.workingPath(),
                         error != 0 ? error : EIO);
    }
    _whole += _buffer.size();
    _buffer.clear();
    _bufferClasses.clear();
}

void CWriterTarget::write(const CProtocolFamily& family, const std::string& className,
                          const std::string& record) {
    open();
    const uint64_t size = CSyncConstants::framedSize(record);
    // The log is closed before the record would take it past a cap of the peer's console.
    if (_records > 0 && (_records + 1 > _maxRecords || _bytes + size > _maxBytes))
        reopen();
    const size_t before = _buffer.size();
    if (_bufferClasses.empty() || _bufferClasses.back().second != className)
        _bufferClasses.emplace_back(before, className);
    const bool switched = _lastFamily != family.value();
    if (switched) {
        _buffer += "set_context=";
        _buffer += family.text();
        _buffer += "\n\n";
    }
    _buffer += record;
    _buffer += '\n';
    const uint64_t added = _buffer.size() - before;
    if (_buffer.size() >= _gathering)
        flush();
    if (switched)
        _lastFamily = family;
    ++_records;
    _bytes += added;
}

} // namespace qel
