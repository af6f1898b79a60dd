// class_b/dhcp/leasecast/tests/CPublisherProcessorTest.cpp
// The processor's records on the way, seen by a console written against plain sockets and
// OpenSSL's Blowfish.
#include "class_b/dhcp/leasecast/CPublisherProcessor.h"

#include "class_a/rconsole_base/tests/support/ScriptedPeer.h"
#include "class_b/dhcp/leasecast/CLeasecastClient.h"
#include "class_b/dhcp/leasecast/CPublisherTLS.h"
#include "class_b/dhcp/leasecast/tests/support/LeasecastTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace qel;

using leasecast::test::StorageFixture;
using namespace qel::test;

namespace {

/// The commands of the deciphered session text as they arrive, without their padding.
class CommandReader {
public:
    explicit CommandReader(PeerSocket& socket) : _socket(socket) {}
    /// At least one more command and all that has come besides; false when the client
    /// closed or went quiet.
    bool readMore() {
        do {
            const std::string more = _socket.recvCommand();
            if (more.empty())
                return false;
            _text += more;
        } while (_socket.readable());
        for (size_t end = _text.find("\n\n"); end != std::string::npos; end = _text.find("\n\n")) {
            commands.push_back(_text.substr(0, end));
            size_t next = end + 2;
            while (next < _text.size() && _text[next] == '\0')
                ++next;
            _text.erase(0, next);
        }
        return true;
    }
    std::vector<std::string> commands;

private:
    PeerSocket& _socket;
    std::string _text;
};

// A console that answers the records only while the client's window is full (and all of
// them once the last has come): the client keeps exactly its window on the way, never more,
// counted in records for small ones and in bytes for large ones, and the whole log goes
// through in order.
TEST(CPublisherProcessor, KeepsItsWindowOfRecordsOnTheWayAndNoMore) {
    struct WindowCase {
        size_t records;
        size_t valueBytes;
    };
    for (const WindowCase& c :
         {WindowCase{3 * CLeasecastClient::kWindow + 17, 12}, WindowCase{9, 100 * 1000}}) {
        SCOPED_TRACE(c.valueBytes);
        StorageFixture storage;
        std::vector<std::string> expected = {"begin_transaction", "set_context=6"};
        std::string log = "set_context=6\n\n";
        size_t largest = 0;
        for (size_t i = 0; i < c.records; ++i) {
            const std::string key = "pool-" + std::to_string(1000 + i);
            std::string value = "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250);
            value.resize(c.valueBytes, 'x');
            const std::string record =
                "sync_keyvalue\n_event_operation=modify\n_event_server=2\n_event_time=Sat Dec 19 "
                "14:00:00 2026\nquery=134\nquery.KCLASS=pools\nquery.KKEY=" +
                key + "\nquery.SUBCLASS=\nclass=pools\nkey=" + key + "\nvalue=" + value + "\n";
            log += record + "\n";
            largest = std::max(largest, record.size());
            expected.push_back(record.substr(0, record.size() - 1));
        }
        expected.push_back("end_transaction");
        const std::string dir = storage.sync();
        std::ofstream(dir + "/000000000000-transactions.log") << log;

        std::vector<std::string> received;
        size_t widest = 0;
        size_t widestBytes = 0;
        {
            StreamPeer console([&](PeerSocket& socket, int) {
                LoginScript script;
                script.password = "s3cret pass";
                if (!serveLogin(socket, script))
                    return;
                // Generous on a loaded machine; a client that stops talking still ends the test.
                socket.setTimeout(60);
                CommandReader reader(socket);
                const size_t posted = c.records + 1; // the context and the records
                // A record's bytes as the client counts them: its text and its last line feed.
                const auto bytes = [](const std::string& command) { return command.size() + 1; };
                size_t replied = 0;
                size_t bytesOnTheWay = 0;
                while (replied < expected.size()) {
                    const size_t have = reader.commands.size();
                    const size_t onTheWay = have - replied;
                    if (replied > 0) {
                        widest = std::max(widest, onTheWay);
                        if (onTheWay > 1)
                            widestBytes = std::max(widestBytes, bytesOnTheWay);
                    }
                    // The begin and the end wait alone for their answers; records are answered
                    // once the client cannot send the next.
                    const bool full =
                        have >= posted + 1 || onTheWay >= CLeasecastClient::kWindow ||
                        bytesOnTheWay + bytes(expected[have]) > CLeasecastClient::kWindowBytes;
                    if (onTheWay > 0 && (replied == 0 || have == expected.size() || full)) {
                        if (!socket.sendSession("code=ack\n\n"))
                            break;
                        if (replied > 0 && replied <= posted)
                            bytesOnTheWay -= bytes(reader.commands[replied]);
                        ++replied;
                    } else {
                        if (!reader.readMore())
                            break;
                        for (size_t i = std::max<size_t>(have, 1); i < reader.commands.size(); ++i)
                            if (i <= posted)
                                bytesOnTheWay += bytes(reader.commands[i]);
                    }
                }
                received = reader.commands;
                socket.closedByClient();
            });
            QueryPeer query({{std::to_string(console.port()), ""}});
            CPublisherTLS publisher(&storage.controller,
                                    "127.0.0.1:" + std::to_string(query.port()), dir, "sync",
                                    "s3cret pass", true);
            publisher.connect();
            publisher.processor().execute(dir, "000000000000-transactions.log");
            EXPECT_EQ(publisher.processor().count(), c.records + 1);
            publisher.disconnect();
        }
        if (largest * CLeasecastClient::kWindow <= CLeasecastClient::kWindowBytes)
            EXPECT_EQ(widest, CLeasecastClient::kWindow);
        else
            EXPECT_GE(widest, 2u);
        EXPECT_LE(widestBytes, CLeasecastClient::kWindowBytes);
        EXPECT_EQ(received, expected);
    }
}

} // namespace
