// host/replication/tests/QelconsoleTest.cpp
// The qelconsole program against a running qelhost with the database and heartbeat plug-ins:
// datagram queries, commands and records from standard input, one reply a line, the exit
// status, and the password from standard input or a file.
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/tests/support/CommandOutput.h"
#include "host/console/tests/support/ConsoleTestSupport.h"
#include "host/replication/tests/support/ReplicationHostSetup.h"
#include "host/tests/support/HostProcess.h"
#include "host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <functional>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using qel::host::test::buildFolder;
using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::Lines;
using qel::host::test::record;
using qel::host::test::recordsText;
using qel::host::test::splitLines;

namespace {

struct Outcome {
    int status;
    Lines out;
    std::string err;
};

/// Host with the heartbeat plug-in, so that it answers "query_state_4".
struct ConsoleHost : HostSetup {
    explicit ConsoleHost(const std::string& more = "")
        : HostSetup(1, "127.0.0.1", "ipv4.dhcpv4.heartbeat.interval=1\n" + more) {
        addPlugin("pulsewire.so", QEL_PULSEWIRE_PLUGIN);
    }
    /// qelconsole with the arguments and the text on standard input.
    Outcome console(const std::string& args, const std::string& input) const {
        const std::string in = folder.write("console.in", input);
        const std::string err = folder.file("console.err");
        const qel::test::CommandOutput out = qel::test::runCommand(
            buildFolder() + "/host/qelconsole " + args + " <'" + in + "' 2>'" + err + "'");
        return {WIFEXITED(out.status) ? WEXITSTATUS(out.status) : -1, splitLines(out.text),
                folder.read("console.err")};
    }
};

std::string add(const std::string& key) {
    return record("add", key, "class=c\nkey=" + key + "\nvalue=v\n", -1);
}

TEST(Qelconsole, SendsRecordsPrintsOneReplyALineAndExitsByTheReplies) {
    ConsoleHost host;
    HostProcess process(host.args());
    ASSERT_TRUE(process.readUntil("(info) host: Serving until SIGINT or SIGTERM."))
        << process.output();
    const std::string at = host.endpoint();

    // The heartbeat's answer, once its first tick registered it.
    Outcome state{};
    EXPECT_TRUE(HostSetup::eventually(300, [&] {
        state = host.console("--query query_state_4 " + at, "");
        return state.status == 0;
    })) << state.err;
    EXPECT_EQ(state.out, (Lines{"mode=servicing\tindex=1"})) << state.err;

    const Outcome applied =
        host.console(at, "pw\n" + recordsText({"set_context=4", "begin_transaction", add("a"),
                                               add("b"), "end_transaction"}));
    EXPECT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(applied.out, Lines(5, "code=ack")) << applied.err;

    // The first refused command ends the run; what follows is not sent.
    const Outcome refused = host.console(
        at, "pw\n" + recordsText({"begin_transaction",
                                  "sync_nosuch\n_event_operation=add\nquery=130\nquery.NAME=x\n",
                                  add("c"), "end_transaction"}));
    EXPECT_EQ(refused.status, 1) << refused.err;
    ASSERT_EQ(refused.out.size(), 2u) << refused.err;
    EXPECT_EQ(refused.out[0], "code=ack");
    EXPECT_EQ(refused.out[1].rfind("code=nak\tmessage=Cannot apply a record of class 'nosuch'.", 0),
              0u)
        << refused.out[1];

    // The password from a file; standard input holds only the commands.
    const std::string file = host.folder.write("password", "pw\n");
    const Outcome fromFile =
        host.console("--password-file '" + file + "' " + at, recordsText({add("d")}));
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, (Lines{"code=ack"}));

    const Outcome wrong = host.console(at, "nope\n" + recordsText({add("e")}));
    EXPECT_EQ(wrong.status, 3);
    EXPECT_TRUE(wrong.out.empty());
    EXPECT_NE(wrong.err.find("The console closed the connection after the login answer"),
              std::string::npos)
        << wrong.err;
    const Outcome none = host.console(at, "");
    EXPECT_EQ(none.status, 3);
    EXPECT_NE(none.err.find("No password on standard input."), std::string::npos) << none.err;

    process.signal(SIGTERM);
    EXPECT_EQ(process.wait(), 0) << process.output();
    EXPECT_EQ(host.rows("KKEY FROM qel_keyvalues WHERE KCLASS = 'c' ORDER BY KKEY"),
              (Lines{"a", "b", "d"}));
}

// A change older than the host's object is answered stale: named as such, the rest still sent,
// and an exit status of its own. A value that a record's text cannot carry is refused where
// it enters, naming its key, so that nothing stored stops the host's copies to its peers.
TEST(Qelconsole, NamesStaleAnswersAndRefusesValuesARecordCannotCarry) {
    ConsoleHost host;
    HostProcess process(host.args());
    ASSERT_TRUE(process.readUntil("(info) host: Serving until SIGINT or SIGTERM."))
        << process.output();
    const std::string at = host.endpoint();
    const std::string later = "_event_time=Thu Jan 01 00:16:40 2026\n";
    const std::string earlier = "_event_time=Thu Jan 01 00:00:00 2026\n";
    const auto timed = [](const std::string& key, const std::string& time,
                          const std::string& value) {
        return record("add", key, time + "class=c\nkey=" + key + "\nvalue=" + value + "\n", -1);
    };
    const Outcome first = host.console(at, "pw\n" + recordsText({timed("s", later, "new")}));
    ASSERT_EQ(first.status, 0) << first.err;
    const Outcome stale = host.console(
        at, "pw\n" + recordsText({timed("s", earlier, "old"), add("t")}));
    EXPECT_EQ(stale.status, 4) << stale.err;
    EXPECT_EQ(stale.out, (Lines{"code=ack\tmessage=The record is older than the object stored "
                                "here.",
                                "code=ack"}));
    EXPECT_NE(stale.err.find("Record 1 is stale and was not applied: The record is older than "
                             "the object stored here."),
              std::string::npos)
        << stale.err;

    struct Unwritable {
        const char* name;
        std::string value;
        const char* held;
    };
    const Unwritable cases[] = {{"a lone carriage return", "a\rb", "a line break"},
                                {"a carriage return at the start", "\rb", "a line break"}};
    for (const Unwritable& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome refused = host.console(
            at, "pw\n" + recordsText({record("add", "u", "class=c\nkey=u\nvalue=" + c.value + "\n",
                                              -1)}));
        EXPECT_EQ(refused.status, 1) << refused.err;
        EXPECT_EQ(refused.out, (Lines{std::string("code=nak\tmessage=Cannot apply a record of "
                                                  "class 'keyvalue'. (The value of 'value' "
                                                  "holds ") +
                                      c.held + ".)"}));
    }
    process.signal(SIGTERM);
    EXPECT_EQ(process.wait(), 0) << process.output();
    EXPECT_EQ(host.rows("KKEY, CAST(KVALUE AS VARCHAR(20)) FROM qel_keyvalues WHERE KCLASS = 'c' "
                        "ORDER BY KKEY"),
              (Lines{"s|new", "t|v"}));
}

// A console that answers its port query with the clear mode would see the records, peer
// passwords included, unencrypted: refused unless "--clear" is given.
TEST(Qelconsole, RefusesAConsoleWithoutEncryptionUnlessClearIsGiven) {
    ConsoleHost host("rconsole.encryption=clear\n");
    HostProcess process(host.args());
    ASSERT_TRUE(process.readUntil("(info) host: Serving until SIGINT or SIGTERM."))
        << process.output();
    const std::string at = host.endpoint();
    const Outcome refused = host.console(at, "pw\n" + recordsText({add("a")}));
    EXPECT_EQ(refused.status, 3) << refused.err;
    EXPECT_TRUE(refused.out.empty());
    EXPECT_NE(refused.err.find("Cannot connect. (The console at 127.0.0.1:"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find(" does not encrypt its sessions.)"), std::string::npos)
        << refused.err;
    // Standard input holds only the records: none of it is a password.
    const Outcome allowed = host.console("--clear " + at, recordsText({add("b")}));
    EXPECT_EQ(allowed.status, 0) << allowed.err;
    EXPECT_EQ(allowed.out, (Lines{"code=ack"}));
    process.signal(SIGTERM);
    EXPECT_EQ(process.wait(), 0) << process.output();
    EXPECT_EQ(host.rows("KKEY FROM qel_keyvalues WHERE KCLASS = 'c' ORDER BY KKEY"),
              (Lines{"b"}));
}

TEST(Qelconsole, RefusesABadCommandLineAndAnAbsentHost) {
    ConsoleHost host;
    struct Case {
        const char* args;
        int status;
    };
    // Never a password as an argument: a second address-like word is refused.
    const Case cases[] = {{"", 2},
                          {"--password pw 127.0.0.1:1", 2},
                          {"pw 127.0.0.1:1", 2},
                          {"--query", 2},
                          {"--query q --password-file f 127.0.0.1:1", 2},
                          {"--clear --clear 127.0.0.1:1", 2},
                          {"--query q --clear 127.0.0.1:1", 2},
                          // An address without a port, or with one out of range.
                          {"127.0.0.1", 2},
                          {"127.0.0.1:", 2},
                          {"127.0.0.1:99999", 2},
                          {"127.0.0.1:65536", 2},
                          {"127.0.0.1:0", 2},
                          {"127.0.0.1:-1", 2},
                          {"127.0.0.1:80x", 2},
                          {"::1", 2},
                          // A time-out belongs to a query, in whole seconds from 1 to 3600.
                          {"--timeout 1 127.0.0.1:1", 2},
                          {"--query q --timeout 0 127.0.0.1:1", 2},
                          {"--query q --timeout 3601 127.0.0.1:1", 2},
                          {"--query q --timeout 1.5 127.0.0.1:1", 2},
                          {"--query q --timeout 01 127.0.0.1:1", 2},
                          {"--query q --timeout 1 --timeout 2 127.0.0.1:1", 2},
                          {"--query q --timeout", 2},
                          {"--help 127.0.0.1:1", 2},
                          {"--version --help", 2}};
    for (const Case& c : cases) {
        const Outcome run = host.console(c.args, "");
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_NE(run.err.find("usage: qelconsole"), std::string::npos) << c.args;
    }
    // Nothing answers on the host's DHCP port: the port query goes unanswered.
    const Outcome absent = host.console(host.endpoint(), "pw\n" + recordsText({add("a")}));
    EXPECT_EQ(absent.status, 3);
    EXPECT_NE(absent.err.find("service is not running"), std::string::npos) << absent.err;
    const Outcome noAnswer = host.console("--query query_state_4 " + host.endpoint(), "");
    EXPECT_EQ(noAnswer.status, 3);
    EXPECT_NE(noAnswer.err.find("No answer to 'query_state_4'"), std::string::npos) << noAnswer.err;
    const Outcome shortWait =
        host.console("--query query_state_4 --timeout 1 " + host.endpoint(), "");
    EXPECT_EQ(shortWait.status, 3);
    EXPECT_EQ(shortWait.err,
              "No answer to 'query_state_4' from " + host.endpoint() + " within 1 second.\n");
}

// The usage and the version go to standard output with exit status 0, as qelhost's do.
TEST(Qelconsole, PrintsItsUsageAndVersion) {
    const qel::test::CommandOutput help =
        qel::test::runCommand(buildFolder() + "/host/qelconsole --help 2>&1");
    EXPECT_EQ(WEXITSTATUS(help.status), 0);
    EXPECT_EQ(help.text.rfind("usage: qelconsole ", 0), 0u) << help.text;
    EXPECT_NE(help.text.find("--timeout SECONDS"), std::string::npos) << help.text;
    const qel::test::CommandOutput version =
        qel::test::runCommand(buildFolder() + "/host/qelconsole --version 2>&1");
    const qel::test::CommandOutput hosts =
        qel::test::runCommand(buildFolder() + "/host/qelhost --version 2>&1");
    EXPECT_EQ(WEXITSTATUS(version.status), 0);
    // qelhost's form and version; the commit is the one the build read when it made each.
    const std::string form = R"( (\S+) \(commit ([0-9a-f]{40}(-modified)?|unknown)\)\n)";
    std::smatch console, host;
    ASSERT_TRUE(std::regex_match(version.text, console, std::regex("qelconsole" + form)))
        << version.text;
    ASSERT_TRUE(std::regex_match(hosts.text, host, std::regex("qelhost" + form))) << hosts.text;
    EXPECT_EQ(console[1].str(), host[1].str());
}

// A query sent before the host listens is sent again each second: the host that starts during
// the wait answers it.
TEST(Qelconsole, AQuerySentBeforeTheHostStartsIsAnsweredOnceItServes) {
    ConsoleHost host;
    std::future<qel::test::CommandOutput> asked = std::async(std::launch::async, [&] {
        return qel::test::runCommand(buildFolder() + "/host/qelconsole --query config_port " +
                                     "--timeout 120 " + host.endpoint() + " 2>&1");
    });
    // The host takes its time to bind its port (the database, the plug-ins): the first query
    // finds no host.
    HostProcess process(host.args());
    ASSERT_TRUE(process.readUntil("(info) host: Serving until SIGINT or SIGTERM."))
        << process.output();
    const qel::test::CommandOutput answer = asked.get();
    EXPECT_EQ(WEXITSTATUS(answer.status), 0) << answer.text;
    EXPECT_FALSE(answer.text.empty());
    process.signal(SIGTERM);
    EXPECT_EQ(process.wait(), 0) << process.output();
}

} // namespace

// What qelconsole says when the host ends the connection during the login: the refusal the
// host sent in place of its greeting, or its own words for a connection closed before or after
// the login answer; none of them is a wrong password for certain. With "--clear" standard
// input is the records, all of them: no line of it is taken for a password.
TEST(Qelconsole, SaysWhyTheHostEndedTheLoginAndReadsNoPasswordWithClear) {
    const std::string closedBefore =
        "The console closed the connection before the login. (It refuses an address for a "
        "minute after repeated failed logins from it.)\n";
    const std::string closedAfter =
        "The console closed the connection after the login answer, without a greeting. (The "
        "password is incorrect, or the host ended the session; its log tells which.)\n";
    struct Case {
        const char* name;
        std::string settings;
        // What runs against the serving host before the checked qelconsole.
        std::function<void(const ConsoleHost&, HostProcess&)> before;
        std::string args; // before the host's address
        std::string input;
        int status;
        Lines out;
        std::string err;
    };
    std::unique_ptr<qel::host::test::PeerClient> holder;
    const Case cases[] = {
        {"every session taken", "rconsole.max_sessions=1\n",
         [&](const ConsoleHost& host, HostProcess&) {
             holder = std::make_unique<qel::host::test::PeerClient>("pw", "sync", 30);
             ASSERT_TRUE(holder->directConnect(qel::CEndpoint(
                 host.address + ":" + std::to_string(host.consolePort))));
         },
         "", "pw\n" + recordsText({add("a")}), 3, {}, "Every console session is taken.\n"},
        {"a source refused for a minute", "",
         [&](const ConsoleHost& host, HostProcess& process) {
             for (uint32_t i = 0; i < 5; ++i)
                 EXPECT_EQ(host.console(host.endpoint(), "wrong\n").status, 3);
             ASSERT_TRUE(process.readUntil("(warning) host: Refusing console logins from "
                                           "127.0.0.1 for 60 seconds after 5 failed logins."))
                 << process.output();
         },
         "", "pw\n" + recordsText({add("b")}), 3, {}, closedBefore},
        {"a wrong password", "", nullptr, "", "nope\n" + recordsText({add("c")}), 3, {},
         closedAfter},
        {"a console without encryption", "rconsole.encryption=clear\n", nullptr, "--clear ",
         recordsText({add("d"), add("e")}), 0, {"code=ack", "code=ack"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleHost host(c.settings);
        HostProcess process(host.args());
        ASSERT_TRUE(process.readUntil("(info) host: Serving until SIGINT or SIGTERM."))
            << process.output();
        if (c.before)
            c.before(host, process);
        const Outcome run = host.console(c.args + host.endpoint(), c.input);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out) << run.err;
        EXPECT_EQ(run.err, c.err);
        holder.reset();
        process.signal(SIGTERM);
        EXPECT_EQ(process.wait(), 0) << process.output();
    }
}
