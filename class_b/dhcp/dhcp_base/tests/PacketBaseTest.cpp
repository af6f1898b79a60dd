/*
 * Drives the raw buffer of CDHCPPacket through a subclass whose overrides do nothing, so a result
 * comes from the base alone. The cases move from fixed sizes, through tables of start states, to
 * long pseudo-random runs in which a byte-by-byte model predicts the buffer. createPkt ensures
 * room, clearPkt and zeroedPkt differ in how much they zero, setPkt copies bytes in, and string
 * converts to and from hex. Several cases fill the buffer with a marker value first, because bytes
 * left from earlier use are what a wrong zeroing would expose. The last test checks the static
 * dumpText, which needs no packet.
 */
#include "class_b/dhcp/dhcp_base/CDHCPPacket.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "platform/Sanitizers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace qel;

using qel::test::expectFailure;

// An allocation the sanitizers' allocators cannot make returns null, as the C library's does,
// instead of ending the program, so that a packet's refused growth is seen under them too.
// Their options in the environment still come after these.
#if defined(QEL_ASAN_BUILD)
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
#elif defined(QEL_TSAN_BUILD)
extern "C" const char* __tsan_default_options() {
    return "allocator_may_return_null=1";
}
#endif

namespace {

/// The base alone: every packet operation is left empty.
class BarePacket : public CDHCPPacket {
public:
    explicit BarePacket(uint64_t size = 548) : CDHCPPacket("bare", nullptr, size) {}
    qel::CHexStore clientIdentifier() const override { return {}; }
    qel::CHexStore remoteId() const override { return {}; }
    qel::CHexStore circuitId() const override { return {}; }
    std::string subscriberId() const override { return {}; }
    void clear() override {}
    // Both serialize stubs hand back the buffer and leave the length argument as the caller set
    // it.
    unsigned char* serializeAsServer(uint64_t&) override { return pkt(); }
    unsigned char* serializeAsClient(uint64_t&) override { return pkt(); }
    void serverSetFromRaw(const unsigned char*, uint64_t, qel::CIPAddress) override {}
    void clientSetFromRaw(const unsigned char*, uint64_t, qel::CIPAddress) override {}
    void unknownSetFromRaw(const unsigned char*, uint64_t, qel::CIPAddress) override {}
    uint64_t relayCount() const override { return 0; }
    COptionPtr options() override { return {}; }
    COptionPtr options() const override { return {}; }
    COptionPtr innerRelayOptions() override { return {}; }
    COptionPtr innerRelayOptions() const override { return {}; }
    COptionPtr outerRelayOptions() override { return {}; }
    COptionPtr outerRelayOptions() const override { return {}; }
    COptionStoreList& optionStores() override { return _stores; }
    const COptionStoreList& optionStores() const override { return _stores; }

private:
    // The two optionStores overrides return references, so the list has to be a member that lives
    // as long as the packet.
    COptionStoreList _stores;
};

TEST(CDHCPPacketRaw, CreateKeepsOrGrowsTheBuffer) {
    BarePacket empty(0);
    // A request for 0 bytes still yields a buffer of one byte, so pkt() has something to point to.
    empty.createPkt(0);
    EXPECT_EQ(empty.rawLength(), 1u);
    ASSERT_NE(empty.pkt(), nullptr);

    BarePacket p;
    EXPECT_EQ(p.name(), "bare");
    // Asking for 10 bytes of a 548-byte buffer neither shrinks it nor limits the zeroing: the
    // whole raw length is cleared.
    unsigned char* buffer = p.clearPkt(10);
    EXPECT_EQ(p.rawLength(), 548u);
    for (uint64_t i = 0; i < 548; ++i) ASSERT_EQ(buffer[i], 0) << i;
    buffer[0] = 0xAB;
    // Sizes up to the current 548 must keep both the address and the contents, so the 0xAB marker
    // survives the two calls.
    p.createPkt(0);
    p.createPkt(548);
    EXPECT_EQ(p.pkt(), buffer);
    EXPECT_EQ(p.pkt()[0], 0xAB);
    p.createPkt(1500);
    EXPECT_EQ(p.rawLength(), 1500u);
    std::memset(p.pkt(), 7, 1500); // the whole grown buffer is writable
    // Byte 1499 held 7, so a zero here shows that clearPkt(0) also clears the full length and not
    // just the one byte asked for.
    EXPECT_EQ(p.clearPkt(0)[1499], 0);
}

TEST(CDHCPPacketRaw, ZeroedIsCreateThenZeroesTheFrontAlone) {
    struct Row {
        uint64_t initial; // the raw buffer before, filled with 0xEE
        uint64_t size;
        uint64_t raw;     // the raw length after
        uint64_t zeroes;  // zero bytes at its front
    } rows[] = {
        {548, 0, 548, 1}, {548, 1, 548, 1}, {548, 100, 548, 100}, {548, 548, 548, 548},
        {548, 1280, 1280, 1280}, {65535, 1280, 65535, 1280}, {1, 0, 1, 1}, {1, 2, 2, 2},
    };
    // For {548, 100, 548, 100}, bytes 0 to 99 become 0 and bytes 100 to 547 stay 0xEE. For {548,
    // 1280, 1280, 1280} the buffer grows and its full length is zero. A size of 0 counts as 1.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.initial) + " " + std::to_string(row.size));
        BarePacket p(row.initial);
        std::memset(p.pkt(), 0xEE, row.initial);
        const unsigned char* raw = p.zeroedPkt(row.size);
        ASSERT_EQ(raw, p.pkt());
        ASSERT_EQ(p.rawLength(), row.raw);
        for (uint64_t i = 0; i < row.zeroes; ++i) ASSERT_EQ(raw[i], 0) << i;
        // A buffer that did not grow keeps what follows; a grown one is new.
        if (row.raw == row.initial) {
            for (uint64_t i = row.zeroes; i < row.raw; ++i) ASSERT_EQ(raw[i], 0xEE) << i;
        }
    }
}

TEST(CDHCPPacketRaw, SetCopiesTheBytesToTheFrontAndZeroesTheRest) {
    struct Row {
        uint64_t initial;  // the raw buffer before, filled with 0xEE
        uint64_t length;   // bytes set
        // The offset plus the length must not pass the initial size, since the test itself writes
        // the bytes there. {548, 248, 300} ends exactly at 548, and {548, 100, 1} moves bytes 1 to
        // 100 down by one, so source and target overlap.
        int64_t inside;    // -1: bytes from outside; else their offset in the buffer
    };
    const Row rows[] = {
        {548, 0, -1}, {548, 1, -1},   {548, 300, -1},  {548, 548, -1}, {548, 549, -1},
        {4, 1500, -1}, {0, 0, -1},    {0, 3, -1},      {548, 300, 0},  {548, 548, 0},
        {548, 100, 1}, {548, 248, 300}, {548, 0, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.initial) + " " + std::to_string(row.length) + " " +
                     std::to_string(row.inside));
        BarePacket p(row.initial), oracle(row.initial);
        if (row.initial != 0) {
            std::memset(p.pkt(), 0xEE, row.initial);
            std::memset(oracle.pkt(), 0xEE, row.initial);
        }
        std::vector<unsigned char> outside(row.length);
        // The pattern runs 1, 8, 15 and so on, and repeats only after 256 bytes, so a copy shifted
        // by a few bytes does not compare equal.
        for (uint64_t i = 0; i < row.length; ++i) outside[i] = static_cast<unsigned char>(i * 7 + 1);
        if (row.inside >= 0)
            for (uint64_t i = 0; i < row.length; ++i) {
                p.pkt()[row.inside + i] = outside[i];
                oracle.pkt()[row.inside + i] = outside[i];
            }
        const unsigned char* source = row.inside >= 0 ? p.pkt() + row.inside : outside.data();
        unsigned char* raw = p.setPkt(source, row.length);
        // What clearPkt and a copy leave.
        unsigned char* expected = oracle.clearPkt(row.length);
        // The vector's pointer may be null when it is empty, and memcpy may not be given a null
        // pointer even for 0 bytes.
        if (row.length != 0) std::memcpy(expected, outside.data(), row.length);
        EXPECT_EQ(raw, p.pkt());
        ASSERT_EQ(p.rawLength(), oracle.rawLength());
        // Comparing the whole raw length checks the tail too: after setting 300 bytes of 548,
        // bytes 300 to 547 must be zero.
        EXPECT_EQ(std::memcmp(raw, expected, p.rawLength()), 0);
    }
}

TEST(CDHCPPacketRaw, AnyRunOfOperationsZeroesWhatZeroingEverythingWouldZero) {
    // A model of the raw buffer in which every zeroing clears all it names: -1 is a byte of
    // unknown value (a new buffer). After each operation the packet's buffer must hold every
    // byte the model knows, whatever earlier operations left where they no longer look.
    enum Op { Set, SetOwn, Zeroed, Clear, Create, Scribble, Text, Count };
    // A fixed seed makes the runs repeat exactly, so a failing trace comes back on the next
    // execution.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        // The low 8 bits are dropped because in a generator that wraps at a power of two they
        // repeat with a short period. The bound must not be zero.
        return (seed >> 8) % below;
    };
    for (int run = 0; run < 200; ++run) {
        BarePacket p(1 + next(600));
        // The elements are int so that -1 stays distinct from the byte values 0 to 255.
        std::vector<int> model(p.rawLength(), -1);
        // What the caller of a returned buffer writes, within the bytes it may use.
        auto write = [&](unsigned char* raw, uint64_t limit) {
            // Up to five bytes are written, none of them zero, so that a later zeroing which
            // misses one is seen. The limit must be at least 1.
            for (uint32_t k = next(6); k-- > 0;) {
                const uint64_t at = next(static_cast<uint32_t>(limit));
                raw[at] = static_cast<unsigned char>(1 + next(255));
                model[at] = raw[at];
            }
        };
        auto grow = [&](uint64_t size) {
            const uint64_t wanted = size == 0 ? 1 : size;
            // The model grows but does not shrink here, and growth forgets the old contents
            // because a new buffer's bytes are unknown.
            if (model.size() < wanted) model.assign(wanted, -1);
        };
        // Reading the buffer through the const accessor hands it to nobody.
        auto view = [&p] { return static_cast<const BarePacket&>(p).pkt(); };
        std::string trace;
        for (int step = 0; step < 30; ++step) {
            const Op op = static_cast<Op>(next(Count));
            // About one size in five is 1280 to 1479 and the rest are 0 to 699, so requests that
            // fit are mixed with ones that grow the buffer.
            const uint64_t size = next(5) == 0 ? 1280 + next(200) : next(700);
            trace += std::to_string(op) + ":" + std::to_string(size) + " ";
            switch (op) {
            case Set: {
                std::vector<unsigned char> bytes(size);
                for (unsigned char& b : bytes) b = static_cast<unsigned char>(next(256));
                grow(size);
                p.setPkt(bytes.data(), size);
                for (uint64_t i = 0; i < model.size(); ++i) model[i] = i < size ? bytes[i] : 0;
                break;
            }
            case SetOwn: { // a packet reading bytes it holds
                const uint64_t from = next(static_cast<uint32_t>(p.rawLength()));
                // The range ends at or before the end of the buffer, so this operation does not
                // need growth. A length of 0 is possible and leaves only zeroes.
                const uint64_t length = next(static_cast<uint32_t>(p.rawLength() - from) + 1);
                // The expected bytes are copied out first, because the loop below overwrites the
                // model from its front.
                std::vector<int> source(model.begin() + static_cast<std::ptrdiff_t>(from),
                                        model.begin() + static_cast<std::ptrdiff_t>(from + length));
                p.setPkt(view() + from, length);
                for (uint64_t i = 0; i < model.size(); ++i)
                    model[i] = i < length ? source[i] : 0;
                // The model does not know what a new buffer held there; take it.
                for (uint64_t i = 0; i < length; ++i)
                    if (model[i] < 0) model[i] = view()[i];
                break;
            }
            case Zeroed: {
                grow(size);
                unsigned char* raw = p.zeroedPkt(size);
                // Only the requested front becomes known zero; what the model holds beyond it
                // stays as it was, unlike after a clear.
                for (uint64_t i = 0; i < (size == 0 ? 1 : size); ++i) model[i] = 0;
                // The caller may write only within the size it asked for, whereas after clearPkt
                // the whole buffer is open to it.
                write(raw, size == 0 ? 1 : size);
                break;
            }
            case Clear: {
                grow(size);
                unsigned char* raw = p.clearPkt(size);
                model.assign(p.rawLength(), 0);
                write(raw, p.rawLength());
                break;
            }
            case Create:
                grow(size);
                p.createPkt(size);
                break;
            case Scribble:
                write(p.pkt(), p.rawLength());
                break;
            case Text: {
                // The text holds from 1 byte up to 10 more than the buffer has, so it can shorten
                // the raw length as well as extend it.
                const uint64_t length = 1 + next(static_cast<uint32_t>(p.rawLength()) + 10);
                std::string text;
                for (uint64_t i = 0; i < length; ++i) text += (i != 0 ? "-" : "") + std::string("a5");
                p.string(text);
                // The raw length becomes exactly the number of bytes in the text: "a5-a5" leaves
                // two bytes of 0xA5.
                model.assign(length, 0xA5);
                break;
            }
            default:
                break;
            }
            // The lengths must agree before the loop reads the buffer by the model's indexes.
            ASSERT_EQ(p.rawLength(), model.size()) << trace;
            const unsigned char* raw = view();
            for (uint64_t i = 0; i < model.size(); ++i)
                if (model[i] >= 0) ASSERT_EQ(raw[i], model[i]) << "byte " << i << " after " << trace;
        }
    }
}

TEST(CDHCPPacketRaw, RefusedGrowthLeavesThePacketAlone) {
    BarePacket p(4);
    // The marker sits in the last byte, so a refused growth that replaced or cleared the buffer
    // would show.
    p.clearPkt(4)[3] = 9;
    const uint64_t huge = std::numeric_limits<uint64_t>::max() / 2;
    auto e = expectFailure([&] { p.createPkt(huge); },
                           "Cannot get a raw packet of " + std::to_string(huge) + " bytes.",
                           "Not enough memory.");
    EXPECT_EQ(e.severity(), qel::CException::Warning);
    EXPECT_EQ(p.rawLength(), 4u);
    EXPECT_EQ(p.pkt()[3], 9);
    const unsigned char byte = 1;
    // Only one byte is readable at the source, so the refusal has to come before any copying.
    expectFailure([&] { p.setPkt(&byte, huge); },
                  "Cannot get a raw packet of " + std::to_string(huge) + " bytes.",
                  "Not enough memory.");
    EXPECT_EQ(p.rawLength(), 4u);
    EXPECT_EQ(p.pkt()[3], 9);
}

TEST(CDHCPPacketRaw, TextIsTheRawBytesInHex) {
    BarePacket p;
    p.string(std::string("01-02-03"));
    // Setting text shortens the packet from 548 bytes to 3, where createPkt would have kept the
    // larger length.
    EXPECT_EQ(p.rawLength(), 3u);
    EXPECT_EQ(p.pkt()[2], 3);
    EXPECT_EQ(p.string(), "01-02-03");

    BarePacket small(2);
    small.string(std::string("0a-0b-0c-0d"));
    EXPECT_EQ(small.rawLength(), 4u);
    // Lower-case digits are accepted, but the text given back is upper-case.
    EXPECT_EQ(small.string(), "0A-0B-0C-0D");

    // The first byte of this text is valid, yet the refusal must leave the four earlier bytes
    // untouched.
    EXPECT_ANY_THROW(small.string(std::string("0a-zz")));
    EXPECT_EQ(small.string(), "0A-0B-0C-0D");
}

} // namespace

TEST(CDHCPPacketDump, ShowsAtMostTheDumpLimitOfOnePacket) {
    std::vector<unsigned char> data(CDHCPPacket::kDumpLimit + 1, 0xAB);
    const std::string whole = CDHCPPacket::dumpText(data.data(), CDHCPPacket::kDumpLimit);
    // Each byte takes two digits and a dash, less the last dash, so n bytes give 3n - 1
    // characters.
    EXPECT_EQ(whole.size(), CDHCPPacket::kDumpLimit * 3 - 1);
    EXPECT_EQ(whole.substr(0, 6), "AB-AB-");
    const std::string capped = CDHCPPacket::dumpText(data.data(), data.size());
    // One byte over the limit adds the suffix, which states the full size and not the number of
    // bytes shown.
    EXPECT_EQ(capped, whole + "-... (1501 bytes)");
    std::vector<unsigned char> huge(65535, 1);
    // The dump stops at the same byte, so the text is longer by one character only because 65535
    // has five digits and 1501 has four.
    EXPECT_EQ(CDHCPPacket::dumpText(huge.data(), huge.size()).size(), capped.size() + 1);
    EXPECT_EQ(CDHCPPacket::dumpText(data.data(), 0), "");
}
