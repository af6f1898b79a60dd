// host/CHostLogger.h
#pragma once
#include "class_a/extended/CILogger.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace qel {
class CMasterController;
} // namespace qel

namespace qel::host {

/// Writes "2026-12-30T17:01:02.345Z (severity) module: text" lines, each led by its UTC time,
/// to standard error and, when the configuration names a file ("system.log.target.file",
/// relative to the storage folder), to that file. The severities written are those of
/// "system.log.levels"; messages are translated for "system.msg.locale" when the controller's
/// store has a text. Control bytes other than tab are written as "\xNN"; a log file it creates
/// has mode 0600, and it is opened relative to its folder without following a link.
class CHostLogger : public CILogger {
public:
    /// Until open, error, warning, info and audit messages go to standard error.
    static constexpr uint32_t DefaultMask =
        CException::Error | CException::Warning | CException::Info | CException::Audit;

    explicit CHostLogger(CMasterController& controller);
    ~CHostLogger() override;

    /// configure, then opens the log file when the configuration names one.
    void open() override;
    /// Takes the severities ("system.log.levels") and the locale without opening a file.
    void configure();
    /// The log file the configuration names, a relative one below the storage folder; empty
    /// when it names none.
    std::string configuredFile();
    /// Opens the log file again at its path, as after a log rotation moved it away; false when
    /// no log file is open. Throws as open does.
    bool reopen();
    void close() override;
    void logExceptions(const ExceptionList& exceptions) override;
    void log(int level, const CMessage& message, int code) override;
    bool debugChecks() override { return false; }
    bool verbose() override { return (mask() & CException::Verbose) != 0; }
    std::string text() override;

    uint32_t mask() const;
    /// The log file's path; empty when there is none.
    std::string filePath() const;

private:
    void _write(int level, const std::string& module, const std::string& text);
    /// Opens the path for appending: a private regular file, never a link.
    static int _openFile(const std::string& path);

    CMasterController& _controller;
    mutable std::mutex _lock;
    uint32_t _mask = DefaultMask;
    std::string _locale;
    std::string _filePath;
    int _fd = -1;
};

} // namespace qel::host
