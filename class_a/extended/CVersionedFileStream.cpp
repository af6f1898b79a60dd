// class_a/extended/CVersionedFileStream.cpp
#include "class_a/extended/CVersionedFileStream.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStat.h"
#include "platform/Files.h"

#include <cerrno>
#include <sys/stat.h>

namespace qel {

namespace {

constexpr int32_t kVersionWidth = 12;

} // namespace

CVersionedFileStream::CVersionedFileStream(CMasterController* controller,
                                           const std::string& directory,
                                           const std::string& baseName,
                                           const std::string& workingName)
    : _controller(controller), _workingName(workingName),
      _versions(directory, baseName, kVersionWidth) {}

CVersionedFileStream::~CVersionedFileStream() = default;

std::string CVersionedFileStream::workingPath() const {
    return _versions.directory() + "/" + _workingName;
}

std::string CVersionedFileStream::versionPath(int32_t version) const {
    return _versions.directory() + "/" + _versions.versionName(version);
}

std::ofstream& CVersionedFileStream::stream() {
    if (!_stream.isValid())
        reopen();
    return *_stream.get();
}

int32_t CVersionedFileStream::rotate() {
    return _rotate();
}

void CVersionedFileStream::_log(const char* format, const std::string& first, int32_t code,
                                const std::string& second) {
    if (_controller == nullptr)
        return;
    CILogger* logger = _controller->loggerRef();
    if (logger == nullptr)
        return;
    CMessage message(format);
    message << first;
    if (!second.empty())
        message << second;
    logger->log(CException::Error, message, code);
}

int32_t CVersionedFileStream::_rotate() {
    if (!_stream.isValid())
        return _version;
    int32_t result = _version;
    try {
        result = _closeAndNumber();
    } catch (CException& e) {
        CControllerReport::report(_controller, e);
    }
    _stream = nullptr;
    return result;
}

int32_t CVersionedFileStream::_closeAndNumber() {
    const std::string working = workingPath();
    std::ofstream& out = *_stream.get();
    out.close();
    errno = 0;

    struct stat status {};
    if (::stat(working.c_str(), &status) != 0) {
        _log("Failed to read versioned working file '%1'.", working, errno);
        return _version;
    }
    if (status.st_size == 0) {
        if (int error = platform::removeFile(working))
            _log("Failed to remove empty versioned working file '%1'.", working, error);
        return _version;
    }
    // A version is complete on disk before readers can see its name.
    if (int error = platform::syncPath(working)) {
        _log("Failed to flush versioned working file '%1'.", working, error);
        return _version;
    }
    int32_t result = -1;
    if (platform::renameNoReplace(working, versionPath(_version)) == 0) {
        result = _version + 1;
    } else {
        const int32_t next = _versions.nextVersion();
        const std::string target = versionPath(next);
        if (int failed = platform::renameNoReplace(working, target)) {
            _log("Failed to rename versioned working file from '%1' to '%2'.", working, failed,
                 target);
            return -1;
        }
        result = next;
    }
    platform::syncPath(_versions.directory());
    return result;
}

void CVersionedFileStream::_checkName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        // The published error catalogue gives this method text.
        QEL_THROW(CException, "CVersionedFileStream::reopen",
                  CMessage("Cannot open versioned file '%1'.") << name,
                  CMessage("The file name leaves its directory."));
}

void CVersionedFileStream::reopen() {
    _version = _rotate();
    _checkName(_workingName);
    _checkName(_versions.versionName(0));

    // The stream is kept only once its file is open, so that the next call tries again.
    StreamPtr fresh(new std::ofstream);
    const std::ios::openmode mode = std::ios::out | std::ios::app;
    const std::string working = workingPath();
    if (_version != -1 && !CStat::isFile(versionPath(_version))) {
        errno = 0;
        fresh.get()->open(working, mode);
        if (!fresh.get()->is_open())
            QEL_THROW_SYSTEM(CException, "CVersionedFileStream::reopen",
                             CMessage("Cannot open versioned file '%1'.") << versionPath(_version),
                             errno);
    } else {
        const int32_t next = _versions.nextVersion();
        if (CStat::exists(versionPath(next)))
            QEL_THROW(CException, "CVersionedFileStream::reopen",
                      CMessage("Cannot open a versioned file."),
                      CMessage("Another process appears to be conflicting with the version "
                               "files."));
        errno = 0;
        fresh.get()->open(working, mode);
        if (!fresh.get()->is_open())
            QEL_THROW_SYSTEM(CException, "CVersionedFileStream::reopen",
                             CMessage("Cannot open versioned file '%1'.") << versionPath(next),
                             errno);
        _version = next;
    }
    // Each output operation reaches the file at once: nothing written waits in a buffer.
    fresh.get()->setf(std::ios::unitbuf);
    _stream = fresh;
}

} // namespace qel
