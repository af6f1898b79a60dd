// host/CHostLogger.h
#pragma once
#include "class_a/extended/CILogger.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qel {
class CMasterController;
} // namespace qel

namespace qel::host {

/// Writes "2026-12-30T17:01:02.345Z (severity) module: text" lines, each led by its UTC time,
/// to the targets that "system.log.targets" lists: "stdout" (the terminal: standard error),
/// "file" (the file "system.log.target.file" names, relative to the storage folder), "eventlog"
/// (the local system log through syslog(3)) and "rsyslog" (one RFC 5424 datagram per line to the
/// ip:port "system.log.target.rsyslog" names). Both system-log targets carry the line without its
/// time under "system.log.facility" (default daemon), each severity mapped to a syslog one.
/// Without the list: standard error, and the file when one is named. The severities written are
/// those of "system.log.levels"; messages are translated for "system.msg.locale" when the
/// controller's store has a text. Control bytes other than tab are written as "\xNN"; a log file
/// it creates has mode 0600, and it is opened relative to its folder without following a link.
/// A bad value or a target that cannot be opened fails open, naming the
/// key. What is logged before the first open (the start-up checks) goes to standard error and
/// is held, up to kHeldLines lines, for the targets the first open opens, which get it first.
class CHostLogger : public CILogger {
public:
    static constexpr size_t kHeldLines = 1000;
    /// Until open, error, warning, info and audit messages go to standard error.
    static constexpr uint32_t DefaultMask =
        CException::Error | CException::Warning | CException::Info | CException::Audit;

    explicit CHostLogger(CMasterController& controller);
    ~CHostLogger() override;

    /// configure, then opens the log file when the configuration names one.
    void open() override;
    /// Opens the file target again under its name, as after a log rotation moved it away;
    /// false when no log file is open. The other targets stay as they are. Throws as open does.
    bool reopen();
    /// Checks the targets' settings and takes the severities ("system.log.levels") and the
    /// locale, opening nothing.
    void configure();
    /// The log file the file target writes, a relative one below the storage folder; empty
    /// when no file target is on.
    std::string configuredFile();
    void close() override;
    void logExceptions(const ExceptionList& exceptions) override;
    void log(int level, const CMessage& message, int code) override;
    bool debugChecks() override { return false; }
    bool verbose() override { return (mask() & CException::Verbose) != 0; }
    std::string text() override;

    uint32_t mask() const;
    /// The log file's path; empty when there is none.
    std::string filePath() const;

    /// The syslog severity (0 to 7) of one of the logger's severities.
    static int syslogSeverity(int level);

private:
    void _write(int level, const std::string& module, const std::string& text);
    /// One whole line (its time the first timeSize bytes) to the targets but standard error;
    /// the lock is held.
    void _writeTargets(int level, const std::string& line, size_t timeSize);
    struct Targets;
    /// The targets the settings name, each setting checked; throws naming the key.
    Targets _targets();
    /// Opens the path for appending: a private regular file, never a link.
    static int _openFile(const std::string& path);
    void _closeTargets();

    CMasterController& _controller;
    mutable std::mutex _lock;
    uint32_t _mask = DefaultMask;
    std::string _locale;
    bool _stderr = true;
    std::string _filePath;
    int _fd = -1;
    bool _eventlog = false;
    int _facility = 0;
    /// The connected UDP socket of the rsyslog target; -1 without.
    int _remote = -1;
    std::string _remoteText;
    /// " HOSTNAME qelhost PID - - " of the RFC 5424 header, after the time.
    std::string _remoteHeader;
    /// Whether a first open was made: until then lines are held for it.
    bool _opened = false;
    struct HeldLine {
        int level;
        std::string line;
        size_t timeSize;
    };
    std::vector<HeldLine> _held;
};

} // namespace qel::host
