// host/CHostPassword.cpp
#include "host/CHostPassword.h"

#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/security/CBlowfish.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/qel_text.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace qel::host {

namespace {

/// Turns the terminal's echo off for its life; nothing when the descriptor is no terminal.
class EchoOff {
public:
    explicit EchoOff(int fd) : _fd(fd) {
        if (::isatty(fd) == 0 || ::tcgetattr(fd, &_saved) != 0)
            return;
        termios quiet = _saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        _active = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (!_active)
            return;
        ::tcsetattr(_fd, TCSAFLUSH, &_saved);
        // The line end the operator typed was not shown either.
        (void)!::write(STDERR_FILENO, "\n", 1);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int _fd;
    termios _saved{};
    bool _active = false;
};

/// A key made now cannot read what the database holds encrypted with the one that was missing:
/// the database plug-in's start-up check refuses it then, as at the host's start, and removes
/// it. A database that cannot be checked keeps no new key either. A database not made yet (the
/// plug-in's "<system.db.path>/<system.db.name>.fdb") holds nothing and is not made here.
void checkTheDatabaseForTheMadeKey(CMasterController& controller) {
    using Names = qel::CConfigNames;
    const std::string name = controller.config()->getOr(Names::keySystemDbName(), "");
    struct stat status {};
    if (name.empty() ||
        (::lstat((controller.databasePath() + "/" + name + ".fdb").c_str(), &status) != 0 &&
         errno == ENOENT))
        return;
    const std::string made = controller.madeKeyFile();
    std::string list = controller.expandPluginList(
        controller.config()->getOr(Names::keySystemPlugins(), controller.pluginDirectory()));
    bool checked = false;
    CPlugin* plugin = nullptr;
    try {
        std::string entry;
        while (!checked && qel_text::token(list, ',', entry)) {
            plugin = entry.empty() ? nullptr : controller.loadPlugin(entry);
            if (plugin != nullptr && plugin->implements("CIDatabaseInit")) {
                plugin->initialize();
                plugin->stop();
                checked = true;
            }
            if (plugin != nullptr)
                controller.unloadPlugin(std::exchange(plugin, nullptr));
        }
    } catch (...) {
        if (plugin != nullptr)
            controller.unloadPlugin(plugin);
        ::unlink(made.c_str());
        throw;
    }
    if (checked)
        return;
    ::unlink(made.c_str());
    QEL_THROW_STATIC(CException, "CHostPassword::stored",
                     CMessage("Cannot use blowfish key file '%1'.") << made,
                     CMessage("The file is missing, and no database plug-in tells whether the "
                              "database holds what was encrypted with its key."));
}

} // namespace

bool CHostPassword::readLine(int fd, std::string& out, const char* prompt) {
    out.clear();
    const EchoOff quiet(fd);
    if (prompt != nullptr && ::isatty(fd) != 0)
        (void)!::write(STDERR_FILENO, prompt, std::char_traits<char>::length(prompt));
    bool any = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        any = true;
        if (c == '\n')
            break;
        out += c;
    }
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
    return any;
}

std::string CHostPassword::stored(CMasterController& controller, const std::string& password) {
    if (password.empty() || password.find('\0') != std::string::npos)
        QEL_THROW_STATIC(CException, "CHostPassword::stored",
                         CMessage("Cannot make the console password."),
                         CMessage("A password is one line of at least one character."));
    if (password.size() > CBlowfish::kMaxKeyLength)
        QEL_THROW_STATIC(CException, "CHostPassword::stored",
                         CMessage("Cannot make the console password."),
                         CMessage("A password may have at most %1 bytes: the console's cipher "
                                  "takes no longer key, so the bytes after them would not count.")
                             << CBlowfish::kMaxKeyLength);
    using Names = qel::CConfigNames;
    const std::string file = controller.config()->getOr(Names::keyRconsolePrivateKeyFile(),
                                                        Names::defaultPrivateKeyFile());
    const std::string directory =
        controller.config()->getOr(Names::keyRconsolePrivateKeyPath(), controller.storagePath());
    controller.loadKeys();
    if (!controller.madeKeyFile().empty())
        checkTheDatabaseForTheMadeKey(controller);
    CBlowfish cipher;
    cipher.init_from_file(directory, file, CBlowfish::kKeyFileSize);
    CHexStore out(uint64_t(0), std::string("-"));
    cipher.encrypt_string(password, out);
    return out.string();
}

} // namespace qel::host
