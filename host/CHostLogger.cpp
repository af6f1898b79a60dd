// host/CHostLogger.cpp
#include "host/CHostLogger.h"

#include "class_a/extended/CConfig.h"
#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CQuotedText.h"
#include "class_a/standard/qel_text.h"
#include "host/CHostFolders.h"
#include "host/CHostSettings.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <iostream>
#include <string_view>
#include <vector>

namespace qel::host {

namespace {
// Turns the log settings into open targets (standard error, a file, the system log, a remote
// syslog over UDP) and writes the lines that pass the severity mask to them. Settings are first
// read and checked into a Targets value, then applied under the lock. log and logExceptions filter
// and translate, _write builds the line, and _writeTargets sends it on. Lines from before the
// first successful open are held, up to a limit, and replayed by it. The mutex is not recursive:
// _closeTargets and _writeTargets expect the caller to hold it.
constexpr const char* kFileKey = "system.log.target.file";
constexpr const char* kRemoteKey = "system.log.target.rsyslog";
// The socket syslog(3) writes to.
constexpr const char* kSystemLogSocket = "/dev/log";
// What the system-log targets name the program.
constexpr const char* kIdent = "qelhost";

struct Facility {
    const char* name;
    int value;
};
// The names accepted for the facility setting. The refusal text in facilityValue spells out the
// same names, so a change here needs one there.
const Facility kFacilities[] = {
    {"kern", LOG_KERN},         {"user", LOG_USER},     {"mail", LOG_MAIL},
    {"daemon", LOG_DAEMON},     {"auth", LOG_AUTH},     {"syslog", LOG_SYSLOG},
    {"lpr", LOG_LPR},           {"news", LOG_NEWS},     {"uucp", LOG_UUCP},
    {"cron", LOG_CRON},         {"authpriv", LOG_AUTHPRIV}, {"ftp", LOG_FTP},
    {"local0", LOG_LOCAL0},     {"local1", LOG_LOCAL1}, {"local2", LOG_LOCAL2},
    {"local3", LOG_LOCAL3},     {"local4", LOG_LOCAL4}, {"local5", LOG_LOCAL5},
    {"local6", LOG_LOCAL6},     {"local7", LOG_LOCAL7},
};

// Never returns, which lets facilityValue end without a return after its call and lets _targets go
// on knowing that a refused value is not used.
[[noreturn]] void refuseSetting(const char* key, const CMessage& reason) {
    QEL_THROW_STATIC(CException, "CHostLogger::open", CMessage("Cannot read setting '%1'.") << key,
                     reason);
}

// An unset facility means daemon. The comparison is exact, so "Daemon" is refused, not taken as
// "daemon".
int facilityValue(const std::string& name) {
    if (name.empty())
        return LOG_DAEMON;
    for (const Facility& f : kFacilities)
        if (name == f.name)
            return f.value;
    refuseSetting(CConfigNames::keySystemLogFacility(),
                  CMessage("Unknown syslog facility %1; the facilities are kern, user, mail, "
                           "daemon, auth, syslog, lpr, news, uucp, cron, authpriv, ftp and "
                           "local0 to local7.")
                      << CQuotedText::quoted(name));
}

// "192.0.2.1:514" or "[2001:db8::1]:514" as a socket address; the port from 1 to 65535.
bool parseRemote(const std::string& text, sockaddr_storage& address, socklen_t& size) {
    // The last colon is the one before the port, also in "[2001:db8::1]:514", whose address has
    // colons of its own.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 >= text.size() || colon + 6 < text.size())
        return false;
    const std::string portText = text.substr(colon + 1);
    if (portText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long port = std::stoul(portText);
    if (port == 0 || port > 65535)
        return false;
    std::string host = text.substr(0, colon);
    // Clears the fields that are not set below, such as the IPv6 scope and flow information,
    // before the address goes to connect.
    std::memset(&address, 0, sizeof address);
    // Brackets are what selects IPv6; without them the text is parsed as IPv4, so a bare
    // "2001:db8::1:514" is refused. Host names are refused too, because inet_pton takes only
    // numeric addresses and no lookup is made.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        size = sizeof *v6;
        return ::inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &v6->sin6_addr) == 1;
    }
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    size = sizeof *v4;
    return ::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1;
}

// syslog(3) reports no failure: the socket it writes to must take a connection now.
int probeSystemLog() {
    // A datagram socket of its own, used only for the test and closed again; the result is 0 or
    // the errno of the step that failed.
    const int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return errno;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, kSystemLogSocket, sizeof address.sun_path - 1);
    // The error code is taken before the close, which could overwrite errno.
    const int code =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0
                                                                                           : errno;
    ::close(probe);
    return code;
}

// Appends the text with its control bytes (but tabs) as "\xNN", so that a line break or a
// terminal sequence in logged data cannot forge or hide a line. The runs between them go whole.
void appendEscaped(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    for (;;) {
        // Compared as an unsigned byte, because a plain char may be signed and the bytes of UTF-8
        // text above 0x7F would then count as below 0x20 and be escaped.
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
        // Drops the run just copied and the control byte after it. For "a", line feed, "b": "a" is
        // copied, "\x0A" is added, two bytes are removed and "b" is left for the next round.
        text.remove_prefix(static_cast<size_t>(control - text.begin()) + 1);
    }
}

// The time as "2026-12-30T17:01:02.345Z ": UTC, ISO 8601 (RFC 5424's form), milliseconds,
// then one space.
void appendTime(std::string& out, std::chrono::system_clock::time_point time) {
    // One count of milliseconds gives both the seconds and the fraction, so the two cannot
    // disagree: 1500 becomes second 1 and ".500".
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(sinceEpoch / 1000);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[40];
    // The text for a four-digit year is 25 characters with its closing space, well within the
    // buffer.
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
    // A level without a name is shown as its number, so the line still tells what it was logged
    // with.
    const std::string name = CException::severityNames(static_cast<uint32_t>(level));
    return name.empty() ? std::to_string(level) : name;
}
} // namespace

CHostLogger::CHostLogger(CMasterController& controller) : _controller(controller) {}

CHostLogger::~CHostLogger() {
    close();
}

// The checked settings, gathered before anything is opened or changed. It owns no descriptor, so
// dropping it after a refusal leaves nothing to undo.
struct CHostLogger::Targets {
    uint32_t mask = DefaultMask;
    std::string locale;
    std::string path;
    bool toStderr = true;
    bool toFile = false;
    bool toEventlog = false;
    bool toRemote = false;
    int facility = LOG_DAEMON;
    std::string remoteText;
    sockaddr_storage remote{};
    socklen_t remoteSize = 0;
};

// Reads the settings without touching the logger's state, so configure, configuredFile and open
// share one set of checks. Throws for the first setting it refuses.
CHostLogger::Targets CHostLogger::_targets() {
    const auto config = _controller.config();
    Targets t;
    t.mask = CHostSettings::logLevels(_controller, DefaultMask);
    t.locale = config->getOr(CConfigNames::keySystemMsgLocale(), "");
    t.path = config->getOr(kFileKey, "");
    // A relative file name is taken from the storage folder, not from the working directory.
    if (!t.path.empty() && t.path[0] != '/')
        t.path = _controller.storagePath() + "/" + t.path;
    const std::string targetsText = config->getOr(CConfigNames::keySystemLogTargets(), "");
    // Without a target list, lines go to standard error, and also to the file if one is named.
    // With a list, only the targets in it are used, so "file" alone turns standard error off.
    t.toStderr = targetsText.empty();
    t.toFile = targetsText.empty() && !t.path.empty();
    for (const std::string& target : qel_text::listItems(targetsText, true)) {
        // The target named "stdout" switches on standard error, which is where _write puts its
        // lines. A target named twice just sets its flag again.
        bool* flag = target == "stdout"     ? &t.toStderr
                     : target == "file"     ? &t.toFile
                     : target == "eventlog" ? &t.toEventlog
                     : target == "rsyslog"  ? &t.toRemote
                                            : nullptr;
        if (flag == nullptr)
            refuseSetting(CConfigNames::keySystemLogTargets(),
                          CMessage("Unknown log target %1; the targets are stdout, file, "
                                   "eventlog and rsyslog.")
                              << CQuotedText::quoted(target));
        *flag = true;
    }
    // Reached by a list text that is not empty but yields no items; going on would leave the host
    // without any target.
    if (!targetsText.empty() && !t.toStderr && !t.toFile && !t.toEventlog && !t.toRemote)
        refuseSetting(CConfigNames::keySystemLogTargets(), CMessage("No log target is named."));
    if (t.toFile && t.path.empty())
        refuseSetting(kFileKey, CMessage("The 'file' log target needs a file name."));
    // Both are checked whenever they are set, also for targets that do not use them.
    t.facility = facilityValue(config->getOr(CConfigNames::keySystemLogFacility(), ""));
    // An address that is set must parse even if rsyslog is not a target; an empty one is refused
    // only if it is, since parseRemote fails on text without a colon.
    t.remoteText = config->getOr(kRemoteKey, "");
    if ((t.toRemote || !t.remoteText.empty()) &&
        !parseRemote(t.remoteText, t.remote, t.remoteSize))
        refuseSetting(kRemoteKey, CMessage("Expected an address and port, as 192.0.2.1:514 or "
                                           "[2001:db8::1]:514, not %1.")
                                      << CQuotedText::quoted(t.remoteText));
    // An unused file name is dropped, so that configuredFile returns a path only when the file is
    // a target.
    if (!t.toFile)
        t.path.clear();
    return t;
}

// Applies only the mask and the locale and opens nothing, so it can take effect before open. The
// targets are still checked, and a bad one throws before either value changes.
void CHostLogger::configure() {
    const Targets t = _targets();
    std::lock_guard<std::mutex> guard(_lock);
    _mask = t.mask;
    _locale = t.locale;
}

std::string CHostLogger::configuredFile() {
    return _targets().path;
}

void CHostLogger::open() {
    const Targets t = _targets();
    // Opened before the lock: a refusal leaves the targets as they were.
    const int fd = t.toFile ? _openFile(t.path) : -1;
    std::lock_guard<std::mutex> guard(_lock);
    // The old targets are closed only now that the new file is open. From here a failure closes
    // the new ones too and leaves standard error as the only target, and lines still held stay
    // held for a later open.
    _closeTargets();
    _mask = t.mask;
    _locale = t.locale;
    _stderr = t.toStderr;
    if (t.toFile) {
        _fd = fd;
        _filePath = t.path;
    }
    if (t.toRemote) {
        // Connecting a datagram socket sends nothing; it fixes the destination, so that
        // _writeTargets can use send without an address. A listener that is absent is therefore
        // not noticed here.
        _remote = ::socket(t.remote.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (_remote < 0 ||
            ::connect(_remote, reinterpret_cast<const sockaddr*>(&t.remote), t.remoteSize) != 0) {
            // Saved first, because closing the targets may change errno.
            const int code = errno;
            _closeTargets();
            QEL_THROW_SYSTEM(CException, "CHostLogger::open",
                             CMessage("Cannot open log target 'rsyslog' to %1 (setting '%2').")
                                 << t.remoteText << kRemoteKey,
                             code);
        }
        _remoteText = t.remoteText;
        // Zeroed and filled to one byte less than its size, so the name ends in a null even if
        // gethostname cuts it short.
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
            std::strcpy(host, "-");
        // RFC 5424's HOSTNAME is printable US-ASCII without blanks.
        for (char* c = host; *c != '\0'; ++c)
            if (*c <= ' ' || *c > '~')
                *c = '_';
        // The part of the datagram header that stays the same for each line, built once: host,
        // program and process id, then "-" for the message id and for the structured data. It
        // starts with the blank that follows the time.
        _remoteHeader = std::string(" ") + host + " " + kIdent + " " +
                        std::to_string(::getpid()) + " - - ";
    }
    // Probed first so that an unreachable system log is refused with its error code. openlog may
    // keep the pointer to the name it is given, which is why that name is a constant and not a
    // temporary string.
    if (t.toEventlog) {
        const int code = probeSystemLog();
        if (code != 0) {
            _closeTargets();
            QEL_THROW_SYSTEM(CException, "CHostLogger::open",
                             CMessage("Cannot open log target 'eventlog' at '%1' (setting '%2').")
                                 << kSystemLogSocket << CConfigNames::keySystemLogTargets(),
                             code);
        }
        ::openlog(kIdent, LOG_PID | LOG_NDELAY, t.facility);
        _eventlog = true;
    }
    // Set before the replay below, because _writeTargets puts it into the priority of each held
    // line.
    _facility = t.facility;
    // Standard error has had them; the other targets get them before any line of their own.
    if (!_opened) {
        // Only the first successful open replays; later ones find the flag set. The lock is held
        // throughout, so no new line gets in among the held ones.
        _opened = true;
        for (const HeldLine& held : _held)
            _writeTargets(held.level, held.line, held.timeSize);
        _held.clear();
        _held.shrink_to_fit();
    }
}

// Opens the file anew by its path, so that after the file has been renamed, lines go to a new one
// under the old name. Returns false when no log file is open.
bool CHostLogger::reopen() {
    std::string path;
    {
        std::lock_guard<std::mutex> guard(_lock);
        if (_fd < 0)
            return false;
        path = _filePath;
    }
    // Opened without the lock, so other threads can go on logging to the old descriptor meanwhile.
    // If it throws, the old file stays in use.
    const int fd = _openFile(path);
    std::lock_guard<std::mutex> guard(_lock);
    if (_fd >= 0)
        ::close(_fd);
    _fd = fd;
    return true;
}

int CHostLogger::_openFile(const std::string& path) {
    // Relative to its folder and never through a link, which another user could have made
    // point at any file; made private before anything is written, whatever the umask, and an
    // existing file is tightened as well.
    const int fd = CHostFolders::open(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) {
        // Kept before the exception is built, which may itself change errno.
        const int code = errno;
        if (code == ELOOP)
            QEL_THROW_STATIC(CException, "CHostLogger::_openFile",
                             CMessage("Cannot open log file '%1'.") << path,
                             CMessage("It is a symbolic link, and the host follows no link in its "
                                      "folders."));
        QEL_THROW_SYSTEM_STATIC(CException, "CHostLogger::_openFile",
                                CMessage("Cannot open log file '%1'.") << path, code);
    }
    struct stat status {};
    // Asked of the descriptor and not of the path, so the answer is about the file that was
    // opened, even if the name has since come to mean another.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        QEL_THROW_STATIC(CException, "CHostLogger::_openFile",
                         CMessage("Cannot open log file '%1'.") << path,
                         CMessage("Not a regular file."));
    }
    if (::fchmod(fd, 0600) != 0) {
        const int code = errno;
        ::close(fd);
        QEL_THROW_SYSTEM_STATIC(CException, "CHostLogger::_openFile",
                                CMessage("Cannot make log file '%1' private.") << path, code);
    }
    return fd;
}

// Needs the lock held. Each part is reset as it is closed, so a second call does nothing more. It
// turns standard error on, so that lines logged after a close or a failed open are still seen.
void CHostLogger::_closeTargets() {
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
    _filePath.clear();
    if (_remote >= 0)
        ::close(_remote);
    _remote = -1;
    _remoteText.clear();
    if (_eventlog)
        ::closelog();
    _eventlog = false;
    _stderr = true;
}

void CHostLogger::close() {
    std::lock_guard<std::mutex> guard(_lock);
    _closeTargets();
}

// Matches single severities only; a value that is none of those listed, also a combination of
// them, is sent as debug.
int CHostLogger::syslogSeverity(int level) {
    switch (level) {
    case CException::Error:
        return LOG_ERR;
    case CException::Warning:
        return LOG_WARNING;
    case CException::Audit:
        return LOG_NOTICE;
    case CException::Info:
        return LOG_INFO;
    default:
        return LOG_DEBUG;
    }
}

void CHostLogger::logExceptions(const ExceptionList& exceptions) {
    for (const auto& e : exceptions) {
        CException* exception = e.get();
        if (exception == nullptr)
            continue;
        // An exception without a severity counts as an error, for the mask as well as for the
        // line.
        const int level = exception->severity() != 0 ? exception->severity() : CException::Error;
        std::string locale;
        {
            // Held only to read the mask and the locale. The text is made without it, and _write
            // takes the same mutex, so keeping it would deadlock.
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
    // Translated in a copy, as the caller's message is const. With no locale set the message keeps
    // its own text.
    CMessage copy(message);
    if (!locale.empty())
        _controller.messageStore()->translate(copy, locale);
    std::string text = copy.text();
    // Added after the translation, so the message store never sees the error text; 0 means there
    // is no system error to report.
    if (code != 0)
        text += " (system error " + std::to_string(code) + ": " +
                CException::systemErrorText(code) + ")";
    _write(level, copy.module(), text);
}

// The targets in use as one comma-separated text, for example "stderr,file:/x/host.log". After
// close it is "stderr".
std::string CHostLogger::text() {
    std::lock_guard<std::mutex> guard(_lock);
    std::string text;
    const auto add = [&text](const std::string& target) {
        text += (text.empty() ? "" : ",") + target;
    };
    if (_stderr)
        add("stderr");
    if (!_filePath.empty())
        add("file:" + _filePath);
    if (_eventlog)
        add("eventlog");
    if (_remote >= 0)
        add("rsyslog:" + _remoteText);
    return text;
}

uint32_t CHostLogger::mask() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _mask;
}

// Returns a copy, since open and close may change the path as soon as the lock is released.
std::string CHostLogger::filePath() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _filePath;
}

void CHostLogger::_write(int level, const std::string& module, const std::string& text) {
    const std::string severity = severityName(level);
    std::string line;
    line.reserve(severity.size() + module.size() + text.size() + 32);
    appendTime(line, std::chrono::system_clock::now());
    // Where the time with its blank ends; _writeTargets cuts the line there for targets that carry
    // the time elsewhere.
    const size_t timeSize = line.size();
    line.append("(").append(severity).append(") ");
    // The module is escaped like the text, and the one line feed is added after both, so each call
    // yields exactly one line.
    appendEscaped(line, module);
    line.append(": ");
    appendEscaped(line, text);
    line += '\n';
    std::lock_guard<std::mutex> guard(_lock);
    // A standard error whose reader went away fails (SIGPIPE is ignored); the file goes on.
    if (_stderr)
        std::cerr << line << std::flush;
    // Once the limit is reached, further lines are not held: the earliest are kept, and later ones
    // miss the file and the logs opened afterwards. The time is stored in the line, so a replay
    // shows when it was logged.
    if (!_opened && _held.size() < kHeldLines)
        _held.push_back({level, line, timeSize});
    _writeTargets(level, line, timeSize);
}

// Needs the lock held. Leaves standard error out, because _write has served it already and a
// replay would otherwise show held lines there twice.
void CHostLogger::_writeTargets(int level, const std::string& line, size_t timeSize) {
    if (_fd >= 0)
        writeAll(_fd, line);
    if (!_eventlog && _remote < 0)
        return;
    // The system log keeps its own time; a datagram carries it in its header.
    const std::string_view message =
        std::string_view(line).substr(timeSize, line.size() - timeSize - 1);
    // The facility constants leave the low three bits free for the severity: daemon (24) with
    // error (3) gives 27, sent as "<27>1 ".
    const int priority = _facility | syslogSeverity(level);
    if (_eventlog)
        ::syslog(priority, "%.*s", static_cast<int>(message.size()), message.data());
    if (_remote >= 0) {
        std::string datagram = "<" + std::to_string(priority) + ">1 ";
        // One byte less than the time's size leaves out its blank, which the stored header brings
        // along.
        datagram.append(line, 0, timeSize - 1);
        datagram += _remoteHeader;
        datagram.append(message);
        // A lost datagram, or nobody listening, does not stop the host.
        [[maybe_unused]] const ssize_t sent =
            ::send(_remote, datagram.data(), datagram.size(), MSG_NOSIGNAL);
    }
}

} // namespace qel::host
