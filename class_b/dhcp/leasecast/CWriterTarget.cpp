// class_b/dhcp/leasecast/CWriterTarget.cpp
#include "class_b/dhcp/leasecast/CWriterTarget.h"

#include "class_b/dhcp/leasecast/CSyncConstants.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStat.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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

void CWriterTarget::open() {
    if (_open)
        return;
    _prepareWorkingFile();
    _log.stream();
    _open = true;
    _records = 0;
    _bytes = 0;
}

void CWriterTarget::reopen() {
    close();
    open();
    _lastFamily = CProtocolFamily(1);
}

void CWriterTarget::close() {
    if (!_open)
        return;
    _open = false;
    _log.close();
}

void CWriterTarget::discard() {
    if (_open) {
        _open = false;
        _log.stream().close();
    }
    const std::string path = _log.workingPath();
    if (qel::CStat::exists(path))
        qel::CStat::rm(path);
}

void CWriterTarget::write(const CProtocolFamily& family, const std::string& record) {
    open();
    _buffer.clear();
    const bool switched = _lastFamily != family.value();
    if (switched) {
        _buffer += "set_context=";
        _buffer += family.text();
        _buffer += "\n\n";
    }
    _buffer += record;
    _buffer += '\n';
    // One write per record: the stream hands every output operation to the file at once.
    std::ofstream& out = _log.stream();
    out.write(_buffer.data(), static_cast<std::streamsize>(_buffer.size()));
    if (!out) {
        out.clear();
        // The stream is dropped, so that the next record opens the log again.
        _open = false;
        const int error = errno;
        _log.close();
        QEL_THROW_SYSTEM(qel::CException, "CWriterTarget::write",
                         qel::CMessage("Cannot write to transaction log '%1'.")
                             << _log.workingPath(),
                         error != 0 ? error : EIO);
    }
    if (switched)
        _lastFamily = family;
    ++_records;
    _bytes += _buffer.size();
}
