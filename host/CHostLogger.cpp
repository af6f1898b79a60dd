// host/CHostLogger.cpp
#include "host/CHostLogger.h"

#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CMasterController.h"
#include "host/CHostFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <string_view>

namespace qel::host {

namespace {
constexpr const char* kFileKey = "system.log.target.file";

// Appends the text with its control bytes (but tabs) as "\xNN", so that a line break or a
// terminal sequence in logged data cannot forge or hide a line. The runs between them go whole.
void appendEscaped(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    for (;;) {
        const auto control = std::find_if(text.begin(), text.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 && byte != '\t';
        });
        out.append(text.begin(), control);
        if (control == text.end())
            return;
        const auto byte = static_cast<unsigned char>(*control);
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
        text.remove_prefix(static_cast<size_t>(control - text.begin()) + 1);
    }
}

// The time as "2026-12-30T17:01:02.345Z ": UTC, ISO 8601, milliseconds, then one space.
void appendTime(std::string& out, std::chrono::system_clock::time_point time) {
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(sinceEpoch / 1000);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[40];
    const int size = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ ",
                                   utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                                   utc.tm_min, utc.tm_sec, static_cast<int>(sinceEpoch % 1000));
    out.append(text, static_cast<size_t>(size));
}

// A whole line in as few writes as the system takes; a failing write drops the rest.
void writeAll(int fd, const std::string& line) {
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

std::string severityName(int level) {
    const std::string name = CException::severityNames(static_cast<uint32_t>(level));
    return name.empty() ? std::to_string(level) : name;
}
} // namespace

CHostLogger::CHostLogger(CMasterController& controller) : _controller(controller) {}

CHostLogger::~CHostLogger() {
    close();
}

void CHostLogger::configure() {
    const std::string levels = _controller.config()->getOr(CConfigNames::keySystemLogLevels(), "");
    const uint32_t mask = levels.empty() ? DefaultMask : CException::severityMask(levels);
    const std::string locale = _controller.config()->getOr(CConfigNames::keySystemMsgLocale(), "");
    std::lock_guard<std::mutex> guard(_lock);
    _mask = mask;
    _locale = locale;
}

std::string CHostLogger::configuredFile() {
    std::string path = _controller.config()->getOr(kFileKey, "");
    if (!path.empty() && path[0] != '/')
        path = _controller.storagePath() + "/" + path;
    return path;
}

int CHostLogger::_openFile(const std::string& path) {
    // Relative to its folder and never through a link, which another user could have made
    // point at any file; made private before anything is written, whatever the umask, and an
    // existing file is tightened as well.
    const int fd = CHostFolders::open(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) {
        const int code = errno;
        if (code == ELOOP)
            QEL_THROW_STATIC(CException, "CHostLogger::open",
                             CMessage("Cannot open log file '%1'.") << path,
                             CMessage("It is a symbolic link, and the host follows no link in its "
                                      "folders."));
        QEL_THROW_SYSTEM_STATIC(CException, "CHostLogger::open",
                                CMessage("Cannot open log file '%1'.") << path, code);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        QEL_THROW_STATIC(CException, "CHostLogger::open",
                         CMessage("Cannot open log file '%1'.") << path,
                         CMessage("Not a regular file."));
    }
    if (::fchmod(fd, 0600) != 0) {
        const int code = errno;
        ::close(fd);
        QEL_THROW_SYSTEM_STATIC(CException, "CHostLogger::open",
                                CMessage("Cannot make log file '%1' private.") << path, code);
    }
    return fd;
}

void CHostLogger::open() {
    configure();
    const std::string path = configuredFile();
    const int fd = path.empty() ? -1 : _openFile(path);
    std::lock_guard<std::mutex> guard(_lock);
    if (_fd >= 0)
        ::close(_fd);
    _fd = fd;
    _filePath = path;
}

bool CHostLogger::reopen() {
    std::string path;
    {
        std::lock_guard<std::mutex> guard(_lock);
        if (_fd < 0)
            return false;
        path = _filePath;
    }
    const int fd = _openFile(path);
    std::lock_guard<std::mutex> guard(_lock);
    if (_fd >= 0)
        ::close(_fd);
    _fd = fd;
    return true;
}

void CHostLogger::close() {
    std::lock_guard<std::mutex> guard(_lock);
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
    _filePath.clear();
}

void CHostLogger::logExceptions(const ExceptionList& exceptions) {
    for (const auto& e : exceptions) {
        CException* exception = e.get();
        if (exception == nullptr)
            continue;
        const int level = exception->severity() != 0 ? exception->severity() : CException::Error;
        std::string locale;
        {
            std::lock_guard<std::mutex> guard(_lock);
            if ((static_cast<uint32_t>(level) & _mask) == 0)
                continue;
            locale = _locale;
        }
        _write(level, exception->module(), exception->text(_controller.messageStore(), locale));
    }
}

void CHostLogger::log(int level, const CMessage& message, int code) {
    std::string locale;
    {
        std::lock_guard<std::mutex> guard(_lock);
        if ((static_cast<uint32_t>(level) & _mask) == 0)
            return;
        locale = _locale;
    }
    CMessage copy(message);
    if (!locale.empty())
        _controller.messageStore()->translate(copy, locale);
    std::string text = copy.text();
    if (code != 0)
        text += " (system error " + std::to_string(code) + ": " +
                CException::systemErrorText(code) + ")";
    _write(level, copy.module(), text);
}

std::string CHostLogger::text() {
    std::lock_guard<std::mutex> guard(_lock);
    return _filePath.empty() ? std::string("stderr") : "stderr,file:" + _filePath;
}

uint32_t CHostLogger::mask() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _mask;
}

std::string CHostLogger::filePath() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _filePath;
}

void CHostLogger::_write(int level, const std::string& module, const std::string& text) {
    const std::string severity = severityName(level);
    std::string line;
    line.reserve(severity.size() + module.size() + text.size() + 32);
    appendTime(line, std::chrono::system_clock::now());
    line.append("(").append(severity).append(") ");
    appendEscaped(line, module);
    line.append(": ");
    appendEscaped(line, text);
    line += '\n';
    std::lock_guard<std::mutex> guard(_lock);
    // A standard error whose reader went away fails (SIGPIPE is ignored); the file goes on.
    std::cerr << line << std::flush;
    if (_fd >= 0)
        writeAll(_fd, line);
}

} // namespace qel::host
