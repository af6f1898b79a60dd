// host/CHostPassword.h
#pragma once
#include <string>

namespace qel::host {

class CHostController;

/// The operator's side of the console password: a line read from a descriptor without echo on
/// a terminal, and the "rconsole.password" text the host decrypts it from.
class CHostPassword {
public:
    CHostPassword() = delete;

    /// One line from the descriptor without its line end, read byte by byte so that what follows
    /// stays for the next reader; on a terminal the typing is not echoed. False at the end of
    /// the input before any line end and byte. On a terminal the prompt, when given, is written
    /// to standard error once the echo is off, so that nothing typed after it is shown.
    static bool readLine(int fd, std::string& out, const char* prompt = nullptr);
    /// The password encrypted under the host's key file (made, readable by the owner only,
    /// where the host makes it when missing), as hex. Throws on a password that check refuses
    /// and, naming the key file and making none, when the key file is missing and something is
    /// stored encrypted with it: "rconsole.password", or a peer's password in the database,
    /// which the database plug-in reads in check mode.
    static std::string stored(CHostController& controller, const std::string& password);
    /// Throws "Cannot make the console password." with why for a password that is empty,
    /// holds a zero byte, is longer than the cipher's key, is blanks only, is not UTF-8, or
    /// repeats a shorter one: the console's cipher repeats its key over its schedule, so that
    /// "tiger!tiger!" and "tiger!" are one key.
    static void check(const std::string& password);
};

} // namespace qel::host
