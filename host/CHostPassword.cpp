// host/CHostPassword.cpp
#include "host/CHostPassword.h"

#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/security/CBlowfish.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/qel_text.h"
#include "host/CHostController.h"
#include "platform/Utf.h"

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

[[noreturn]] void refuse(const CMessage& reason) {
    QEL_THROW_STATIC(CException, "CHostPassword::stored",
                     CMessage("Cannot make the console password."), reason);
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

void CHostPassword::check(const std::string& password) {
    if (password.empty() || password.find('\0') != std::string::npos)
        refuse(CMessage("A password is one line of at least one character."));
    if (password.size() > CBlowfish::kMaxKeyLength)
        refuse(CMessage("A password may have at most %1 bytes: the console's cipher takes no "
                        "longer key, so the bytes after them would not count.")
               << CBlowfish::kMaxKeyLength);
    if (password.find_first_not_of(" \t\v\f\r") == std::string::npos)
        refuse(CMessage("The password is blanks only, which shows as nothing where it is typed "
                        "and is guessed at once."));
    if (const size_t at = platform::firstInvalidUtf8(password); at != std::string::npos)
        refuse(CMessage("The password is not UTF-8 text (byte %1 of %2 is not), so that it "
                        "would not be typed alike on another terminal.")
               << static_cast<uint64_t>(at + 1) << static_cast<uint64_t>(password.size()));
    // The cipher repeats its key over its schedule's bytes: a shorter password whose
    // repetition gives those same bytes is the same key. The first such length is the smallest
    // period that divides the length when there is one, so a password that is a shorter one
    // repeated whole is told so.
    const size_t size = password.size();
    for (size_t shorter = 1; shorter < size; ++shorter) {
        bool same = true;
        for (size_t i = 0; i < CBlowfish::kScheduleBytes && same; ++i)
            same = password[i % size] == password[i % shorter];
        if (!same)
            continue;
        if (size % shorter == 0)
            refuse(CMessage("The password repeats its first %1 bytes %2 times: the console's "
                            "cipher repeats its key, so those %1 bytes alone would log in as "
                            "well.")
                   << static_cast<uint64_t>(shorter) << static_cast<uint64_t>(size / shorter));
        refuse(CMessage("The console's cipher repeats its key over %1 bytes, and the first %2 "
                        "bytes of the password, repeated so, give the same %1 bytes: they alone "
                        "would log in as well.")
               << static_cast<uint64_t>(CBlowfish::kScheduleBytes)
               << static_cast<uint64_t>(shorter));
    }
}

std::string CHostPassword::stored(CHostController& controller, const std::string& password) {
    check(password);
    using Names = qel::CConfigNames;
    const std::string file = controller.config()->getOr(Names::keyRconsolePrivateKeyFile(),
                                                        Names::defaultPrivateKeyFile());
    const std::string directory =
        controller.config()->getOr(Names::keyRconsolePrivateKeyPath(), controller.storagePath());
    // Nothing is made before the checks: a missing key is made only for a host with nothing
    // encrypted with the lost one, which the database plug-in tells in check mode.
    controller.checkKeys();
    if (!controller.madeKeyFile().empty() && !controller.checkDatabase())
        QEL_THROW_STATIC(CException, "CHostPassword::stored",
                         CMessage("Cannot use blowfish key file '%1'.") << controller.madeKeyFile(),
                         CMessage("The file is missing, and no database plug-in tells whether the "
                                  "database holds what was encrypted with its key."));
    controller.setFoldersMayBeMade(true);
    if (!controller.madeKeyFile().empty())
        controller.storagePath();
    controller.makeKeys();
    CBlowfish cipher;
    cipher.init_from_file(directory, file, CBlowfish::kKeyFileSize);
    CHexStore out(uint64_t(0), std::string("-"));
    cipher.encrypt_string(password, out);
    return out.string();
}

} // namespace qel::host
