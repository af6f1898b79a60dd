// host/CHostLogger.cpp
#include "host/CHostLogger.h"

#include "host/CHostSettings.h"

#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CMasterController.h"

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

std::string severityName(int level) {
    const std::string name = CException::severityNames(static_cast<uint32_t>(level));
    return name.empty() ? std::to_string(level) : name;
}
} // namespace

CHostLogger::CHostLogger(CMasterController& controller) : _controller(controller) {}

CHostLogger::~CHostLogger() {
    close();
}

void CHostLogger::open() {
    const uint32_t mask = CHostSettings::logLevels(_controller, DefaultMask);
    const std::string locale = _controller.config()->getOr(CConfigNames::keySystemMsgLocale(), "");
    std::string path = _controller.config()->getOr(kFileKey, "");
    if (!path.empty() && path[0] != '/')
        path = _controller.storagePath() + "/" + path;
    std::lock_guard<std::mutex> guard(_lock);
    _mask = mask;
    _locale = locale;
    if (_file.is_open())
        _file.close();
    _filePath.clear();
    if (path.empty())
        return;
    // Made private before the stream opens it, whatever the umask; an existing file is
    // tightened as well.
    const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (made >= 0) {
        const int tightened = ::fchmod(made, 0600) == 0 ? 0 : errno;
        ::close(made);
        if (tightened != 0)
            QEL_THROW_SYSTEM(CException, "CHostLogger::open",
                             CMessage("Cannot make log file '%1' private.") << path, tightened);
        _file.open(path, std::ios::app);
    }
    if (!_file.is_open()) {
        const int code = errno;
        QEL_THROW_SYSTEM(CException, "CHostLogger::open",
                         CMessage("Cannot open log file '%1'.") << path, code);
    }
    _filePath = path;
}

void CHostLogger::close() {
    std::lock_guard<std::mutex> guard(_lock);
    if (_file.is_open())
        _file.close();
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
    std::cerr << line << std::flush;
    if (_file.is_open())
        _file << line << std::flush;
}

} // namespace qel::host
