// host/qelconsole.cpp
// A command-line client of a host's remote console. "qelconsole ADDRESS:PORT" asks the host at
// ADDRESS for its console port with the "config_port" datagram sent to PORT (the host's DHCP
// port), logs in with the password (the first line of standard input, or of the file that
// "--password-file" names; "--clear" reads none from standard input), then sends each record of
// standard input (records separated by blank lines, as in a records file) as one command and
// prints each reply record on one line. A host that refuses the session says why in place of
// its greeting, and that is printed.
// "--query NAME" sends the datagram query NAME to ADDRESS:PORT instead and prints its answer:
// the query goes again every second, so that a host that starts meanwhile answers, for ten
// seconds or the whole seconds "--timeout" gives (1 to 3600). "--help" prints the usage and
// "--version" the version and the commit the program was built from.
// A host whose console answers the port query with the clear mode (no encryption) is refused
// unless "--clear" is given. A command answered stale (older than what the host holds: not
// applied) is named on standard error and the rest is sent.
// Exit status: 0 when every command was acknowledged, 1 when one was refused (the rest is not
// sent), 2 for a bad command line, 3 when the host could not be reached, refused the login,
// closed the connection or offered no encryption without "--clear", 4 when every command was
// acknowledged but one or more were stale.
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CSockDgram.h"
#include "class_a/standard/qel_text.h"
#include "host/CHostPassword.h"
#include "host/CQelConsoleClient.h"
#include "host/CQelConsoleScript.h"

#include "QelBuildInfo.h"

#include <ace/Init_ACE.h>
#include <ace/Time_Value.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using qel::host::CQelConsoleScript;

struct Options {
    std::string server;
    std::string passwordFile;
    std::string user = "operator";
    std::string query;
    std::string timeout;
    bool clear = false;
    bool help = false;
    bool version = false;
};

const char* const kUsage =
    "usage: qelconsole [--password-file FILE] [--user NAME] [--clear] ADDRESS:PORT < COMMANDS\n"
    "       qelconsole --query NAME [--timeout SECONDS] ADDRESS:PORT\n"
    "       qelconsole --version | --help\n";

int usage() {
    std::cerr << kUsage;
    return CQelConsoleScript::Usage;
}

// Whole seconds from 1 to 3600 in decimal digits; 0 for anything else.
int seconds(const std::string& text) {
    if (text.empty() || text.size() > 4 || text[0] == '0')
        return 0;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value <= 3600 ? value : 0;
}

// ADDRESS:PORT, with a port from 1 to 65535 in decimal digits; an IPv6 address in brackets.
bool isServer(const std::string& text) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() ||
        colon + 6 < text.size())
        return false;
    // An IPv6 address is bracketed, so that its last group is not taken for the port.
    const bool bracketed = text[0] == '[' && text[colon - 1] == ']';
    if (!bracketed && (text[0] == '[' || text.find(':') != colon))
        return false;
    uint32_t port = 0;
    for (size_t i = colon + 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        port = port * 10 + static_cast<uint32_t>(text[i] - '0');
    }
    return port >= 1 && port <= 65535;
}

bool parse(int argc, char** argv, Options& options) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        options.help = true;
        return true;
    }
    if (argc == 2 && (std::string(argv[1]) == "--version" || std::string(argv[1]) == "-v")) {
        options.version = true;
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--clear" && !options.clear) {
            options.clear = true;
            continue;
        }
        std::string* value = arg == "--password-file" ? &options.passwordFile
                             : arg == "--user"        ? &options.user
                             : arg == "--query"       ? &options.query
                             : arg == "--timeout"     ? &options.timeout
                                                      : nullptr;
        // One time-out; the other options take their last value.
        const bool repeated = value == &options.timeout && !value->empty();
        if (value != nullptr && !repeated && i + 1 < argc && argv[i + 1][0] != '\0')
            *value = argv[++i];
        else if (value == nullptr && options.server.empty() && !arg.empty() && arg[0] != '-')
            options.server = arg;
        else
            return false;
    }
    return isServer(options.server) &&
           (options.query.empty() || (options.passwordFile.empty() && !options.clear)) &&
           (options.timeout.empty() || (!options.query.empty() && seconds(options.timeout) > 0));
}

// The answer of one datagram query, from the queried address only, within the time-out; the
// query goes again every second meanwhile, so that a host that starts during the wait answers.
int query(const Options& options) {
    const qel::CEndpoint to(options.server);
    qel::CSockDgram socket;
    qel::CEndpoint local;
    local.set_family(to.protocol_family() == AF_INET6 ? 6 : 4);
    const auto send = [&] {
        return socket.send(options.query.data(), options.query.size(), to) ==
               static_cast<ssize_t>(options.query.size());
    };
    if (to.port() == 0 || socket.open(local, IPPROTO_UDP, false) != 0 || !send()) {
        std::cerr << "Cannot send the query to " << options.server << ".\n";
        return CQelConsoleScript::Failed;
    }
    const int limit = options.timeout.empty() ? qel::host::CQelConsoleClient::kQueryTimeout
                                              : seconds(options.timeout);
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(limit);
    auto again = start + std::chrono::seconds(1);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            std::cerr << "No answer to '" << options.query << "' from " << options.server
                      << " within " << limit << (limit == 1 ? " second" : " seconds") << ".\n";
            return CQelConsoleScript::Failed;
        }
        if (now >= again) {
            again = now + std::chrono::seconds(1);
            // A host that is not there yet may refuse a send; the next one may go.
            send();
        }
        const auto wait =
            std::chrono::duration_cast<std::chrono::microseconds>(std::min(deadline, again) - now);
        ACE_Time_Value left(static_cast<time_t>(wait.count() / 1000000),
                            static_cast<suseconds_t>(wait.count() % 1000000));
        char answer[65536];
        qel::CEndpoint from;
        const ssize_t n = socket.recv(answer, sizeof answer, from, 0, &left);
        if (n < 0 || from.ip_address() != to.ip_address())
            continue;
        std::cout << qel::host::CQelConsoleClient::oneLine(
                         std::string(answer, static_cast<size_t>(n)))
                  << std::endl;
        return CQelConsoleScript::Acknowledged;
    }
}

bool readPassword(const Options& options, std::string& password) {
    if (!options.passwordFile.empty()) {
        std::ifstream in(options.passwordFile);
        if (!in.is_open() || !std::getline(in, password)) {
            std::cerr << "Cannot read a password from '" << options.passwordFile << "'.\n";
            return false;
        }
        if (!password.empty() && password.back() == '\r')
            password.pop_back();
        return true;
    }
    if (!qel::host::CHostPassword::readLine(STDIN_FILENO, password, "Password: ")) {
        std::cerr << "No password on standard input.\n";
        return false;
    }
    return true;
}

// What the console's closing of the connection during the login means, in the client's words.
const char kClosedBeforeLogin[] =
    "The console closed the connection before the login. (It refuses an address for a minute "
    "after repeated failed logins from it.)";
const char kClosedAfterLogin[] =
    "The console closed the connection after the login answer, without a greeting. (The "
    "password is incorrect, or the host ended the session; its log tells which.)";

int session(const Options& options) {
    std::string password;
    // A console without encryption has no login: standard input is the records, all of them.
    if ((!options.clear || !options.passwordFile.empty()) && !readPassword(options, password))
        return CQelConsoleScript::Failed;
    qel::host::CQelConsoleClient client(password, options.user, std::cout);
    qel::qel_text::wipe(password);
    client.setRequireEncryption(!options.clear);
    try {
        try {
            if (!client.connect(options.server))
                return CQelConsoleScript::Failed;
        } catch (qel::CException& e) {
            const std::string reason = e.reason().text();
            if (e.message().text() == "Can't communicate with the server.")
                std::cerr << kClosedBeforeLogin << '\n';
            else if (reason == "The password is incorrect.")
                std::cerr << kClosedAfterLogin << '\n';
            else
                throw;
            return CQelConsoleScript::Failed;
        }
        // A refusal stands where the greeting would.
        if (const std::string refusal = client.refusal(); !refusal.empty()) {
            std::cerr << refusal << '\n';
            client.close();
            return CQelConsoleScript::Failed;
        }
        CQelConsoleScript script(client, std::cerr);
        const int status = script.run(std::cin);
        if (status == CQelConsoleScript::Failed)
            std::cerr << "The console closed the connection.\n";
        client.close();
        return status;
    } catch (qel::CException& e) {
        std::cerr << e.text() << '\n';
        return CQelConsoleScript::Failed;
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options))
        return usage();
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }
    if (options.version) {
        std::cout << "qelconsole " << QEL_VERSION << " (commit " << QEL_COMMIT << ")" << std::endl;
        return 0;
    }
    ACE::init();
    int status = CQelConsoleScript::Failed;
    try {
        status = options.query.empty() ? session(options) : query(options);
    } catch (qel::CException& e) {
        std::cerr << e.text() << '\n';
    }
    ACE::fini();
    return status;
}
