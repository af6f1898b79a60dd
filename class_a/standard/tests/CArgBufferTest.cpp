// class_a/standard/tests/CArgBufferTest.cpp
#include "class_a/standard/CArgBuffer.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

using qel::CException;
using qel::test::expectFailure;

namespace {

using Buffer = qel::CArgBuffer<100, 1024, 200>;
using SmallBuffer = qel::CArgBuffer<10, 300, 30>;

// Bytes still free: the largest request _checkSpace accepts.
template <class B> uint64_t freeBytes(B& buffer) {
    // Probes upwards, relying on _checkSpace to reserve nothing. With 4 bytes free, requests for 1
    // to 4 pass, 5 throws and 4 is returned. A buffer that already holds its maximum number of
    // arguments gives 0 whatever space is left, because the same check refuses on the count.
    uint64_t n = 0;
    for (;; ++n) {
        try {
            buffer._checkSpace(n + 1);
        } catch (const CException&) {
            return n;
        }
    }
}

} // namespace

TEST(CArgBufferStorage, TextsUpTo199CharactersStayInlineLongerOnesGoToTheHeap) {
    struct Case {
        size_t length;
        uint64_t areaBytes;
    };
    // An inline text costs its length plus one byte for the end, so 199 characters take 200 bytes.
    // From 200 characters on the area holds a fixed 16 bytes, whether the text has 200 or 5000
    // characters.
    const Case cases[] = {{0, 1}, {1, 2}, {198, 199}, {199, 200}, {200, 16}, {5000, 16}};
    for (const auto& c : cases) {
        Buffer b;
        const std::string text(c.length, 'a' + static_cast<char>(c.length % 26));
        b.pushs(text.c_str());
        EXPECT_EQ(b.count(), 1u) << c.length;
        EXPECT_EQ(freeBytes(b), 1024 - c.areaBytes) << c.length;
        EXPECT_EQ(b.arg(0), text) << c.length;
    }
}

TEST(CArgBufferStorage, TheInlineLimitIs200BytesInTheSmallInstanceToo) {
    // The third template argument is 30 here, yet a text of 199 characters still goes inline. That
    // argument does not set the inline limit.
    SmallBuffer b;
    const std::string inlineText(199, 'x');
    b.pushs(inlineText.c_str()); // 200 of 300 bytes
    expectFailure([&] { b.pushs(inlineText.c_str()); }, "Cannot process argument.",
                  "Not enough buffer space.");
    const std::string longText(200, 'y');
    for (int i = 0; i < 6; ++i) // 6 * 16 = 96 of the 100 bytes left
        b.pushs(longText.c_str());
    // Seven arguments are below the limit of ten, so the refusal that follows can only come from
    // space: 4 bytes are left and a heap text needs 16.
    EXPECT_EQ(b.count(), 7u);
    EXPECT_EQ(freeBytes(b), 4u);
    expectFailure([&] { b.pushs(longText.c_str()); }, "Cannot process argument.",
                  "Not enough buffer space.");
    EXPECT_EQ(b.arg(0), inlineText);
    EXPECT_EQ(b.arg(6), longText);
}

TEST(CArgBufferLimits, The100thArgumentFitsThe101stDoesNot) {
    Buffer b;
    // One byte each takes 100 of the 1024 bytes, which leaves the count as the only limit that can
    // be hit.
    for (int i = 0; i < 100; ++i)
        b.pushuc(static_cast<uint8_t>(i));
    EXPECT_EQ(b.count(), 100u);
    expectFailure([&] { b.pushuc(1); }, "Cannot process argument.", "Too many arguments.");
    expectFailure([&] { b.pushs(""); }, "Cannot process argument.", "Too many arguments.");
    // A text bound for the heap meets the same count check as an inline one.
    expectFailure([&] { b.pushs(std::string(300, 'z').c_str()); }, "Cannot process argument.",
                  "Too many arguments.");
    EXPECT_EQ(b.count(), 100u);
    EXPECT_EQ(b.arg(99), "99");
}

TEST(CArgBufferLimits, TheCountIsReportedWhenBothLimitsAreReached) {
    SmallBuffer b;
    // Ten texts of 29 characters and an end byte fill the area and the count together. Even an
    // empty text needs one byte, so the error below shows that the count is tested before the
    // space.
    for (int i = 0; i < 10; ++i)
        b.pushs(std::string(29, 'a').c_str()); // exactly 300 bytes
    EXPECT_EQ(freeBytes(b), 0u);
    expectFailure([&] { b.pushs(""); }, "Cannot process argument.", "Too many arguments.");
}

TEST(CArgBufferLimits, TheLastFreeByteCanBeUsedOneMoreCannot) {
    Buffer b;
    for (int i = 0; i < 5; ++i)
        b.pushs(std::string(199, 'f').c_str()); // 1000 bytes
    b.pushd(1.0);                               // 1008
    b.pushs(std::string(14, 'g').c_str());      // 1023
    b.pushuc(7);                                // 1024: the area is full
    EXPECT_EQ(freeBytes(b), 0u);
    EXPECT_EQ(b.count(), 8u);
    expectFailure([&] { b.pushuc(8); }, "Cannot process argument.", "Not enough buffer space.");
    // An empty text still needs its end byte and so does not fit into a full area.
    expectFailure([&] { b.pushs(""); }, "Cannot process argument.", "Not enough buffer space.");
    EXPECT_EQ(b.count(), 8u);
    EXPECT_EQ(b.arg(7), "7");
}

TEST(CArgBufferLimits, AFailedPushChangesNothing) {
    Buffer b;
    b.pushs("kept");
    // Taken before the failing calls, so that a refused push that had already claimed bytes would
    // show up as a difference.
    const uint64_t before = freeBytes(b);
    expectFailure([&] { b.pushs(nullptr); }, "Cannot push string argument.", "Invalid pointer.");
    expectFailure([&] { b._push(nullptr, 5); }, "Cannot push string argument.", "Invalid pointer.");
    EXPECT_EQ(b.count(), 1u);
    EXPECT_EQ(freeBytes(b), before);
    // The next push must land at index 1, directly behind the text that was kept.
    b.pushi(3);
    EXPECT_EQ(b.arg(0), "kept");
    EXPECT_EQ(b.arg(1), "3");
}

TEST(CArgBufferLimits, ArgOutsideTheCountFailsWithTheIndex) {
    Buffer b;
    expectFailure([&] { (void)b.arg(0); }, "Cannot access argument 0.", "Out of bounds.");
    b.pushi(1).pushi(2);
    expectFailure([&] { (void)b.arg(2); }, "Cannot access argument 2.", "Out of bounds.");
    // This index does not fit a signed 32-bit integer, where it would turn into -294967296. It has
    // to be compared and printed as unsigned.
    expectFailure([&] { (void)b.arg(4000000000u); }, "Cannot access argument 4000000000.",
                  "Out of bounds.");
}

TEST(CArgBufferFailures, CarryTheThrowSiteOfTheBufferOperation) {
    struct Case {
        // Each function builds its own buffer, so no case depends on what another one left behind.
        std::function<void()> fn;
        const char* message;
        const char* reason;
        const char* method;
    };
    const Case cases[] = {
        {[] {
             SmallBuffer b;
             for (int i = 0; i < 11; ++i)
                 b.pushi(i);
         },
         "Cannot process argument.", "Too many arguments.", "CArgBuffer::_checkSpace"},
        {[] {
             // The pushes chain on a temporary. The first takes 200 of the 300 bytes, and the
             // second needs 151.
             SmallBuffer()
                 .pushs(std::string(199, 'a').c_str())
                 .pushs(std::string(150, 'a').c_str());
         },
         "Cannot process argument.", "Not enough buffer space.", "CArgBuffer::_checkSpace"},
        {[] { Buffer().pushs(nullptr); }, "Cannot push string argument.", "Invalid pointer.",
         "CArgBuffer::pushs"},
        {[] { Buffer()._push(nullptr, 1); }, "Cannot push string argument.", "Invalid pointer.",
         "CArgBuffer::_push"},
        {[] { (void)Buffer().arg(0); }, "Cannot access argument 0.", "Out of bounds.",
         "CArgBuffer::arg"},
    };
    for (const auto& c : cases) {
        // Names the case in any failure reported below, including those raised inside
        // expectFailure.
        SCOPED_TRACE(c.method);
        CException e = expectFailure(c.fn, c.message, c.reason);
        EXPECT_EQ(e.method(), c.method);
        // These failures carry no buffer: the class name is "static" and the object is null, even
        // though a member function was called.
        EXPECT_EQ(e.className(), "static");
        EXPECT_EQ(e.module(), "standard");
        EXPECT_EQ(e.message().module(), "standard");
        EXPECT_EQ(e.reason().module(), "standard");
        EXPECT_EQ(e.errorCode(), 0);
        EXPECT_EQ(e.severity(), CException::Error);
        EXPECT_EQ(e.object(), nullptr);
        EXPECT_EQ(e.file(), "class_a/standard/CArgBufferErrors.cpp");
        // Only a positive number is asked for, so that edits which move the throw do not break the
        // test.
        EXPECT_GT(e.line(), 0);
    }
}

TEST(CArgBufferRendering, EachTypeByItsFormat) {
    struct Case {
        std::function<void(Buffer&)> push;
        const char* text;
    };
    // The 64-bit values keep only their low 32 bits: 0x100000005 becomes 5, and -4294967298
    // becomes -2. A std::string ends at its first zero byte, so "ab\0cd" is stored as "ab".
    const Case cases[] = {
        {[](Buffer& b) { b.pushl(-1); }, "-1"},
        {[](Buffer& b) { b.pushl(INT32_MIN); }, "-2147483648"},
        {[](Buffer& b) { b.pushul(UINT32_MAX); }, "4294967295"},
        {[](Buffer& b) { b.pushuc(255); }, "255"},
        {[](Buffer& b) { b.pushsc(-128); }, "-128"},
        {[](Buffer& b) { b.pushss(-32768); }, "-32768"},
        {[](Buffer& b) { b.pushus(65535); }, "65535"},
        {[](Buffer& b) { b.pushx(255); }, "0xff"},
        {[](Buffer& b) { b.pushx(0); }, "0"},
        {[](Buffer& b) { b.pushi(INT_MIN); }, "-2147483648"},
        {[](Buffer& b) { b.pushu(UINT_MAX); }, "4294967295"},
        {[](Buffer& b) { b.pushd(0.5); }, "0.5"},
        {[](Buffer& b) { b.pushd(1000000.0); }, "1e+06"},
        {[](Buffer& b) { b.pushd(-1.0 / 3.0); }, "-0.333333"},
        {[](Buffer& b) { b << true; }, "true"},
        {[](Buffer& b) { b << false; }, "false"},
        {[](Buffer& b) { b << 'q'; }, "q"},
        {[](Buffer& b) { b.pushs(""); }, ""},
        {[](Buffer& b) { b.pushString(std::string("ab\0cd", 5)); }, "ab"},
        {[](Buffer& b) { b << static_cast<long long>(0x100000005LL); }, "5"},
        {[](Buffer& b) { b << static_cast<long>(-4294967296LL - 2); }, "-2"},
        {[](Buffer& b) { b << static_cast<unsigned long>(0x1FFFFFFFFULL); }, "4294967295"},
        {[](Buffer& b) { b << static_cast<unsigned long long>(0x200000003ULL); }, "3"},
        {[](Buffer& b) { b._push("abc", 4); }, "abc"},
    };
    for (const auto& c : cases) {
        Buffer b;
        c.push(b);
        // Stops here on a wrong count, since arg(0) would throw on an empty buffer.
        ASSERT_EQ(b.count(), 1u) << c.text;
        EXPECT_EQ(b.arg(0), c.text);
    }
}

TEST(CArgBufferRendering, ValuesLieBackToBackInPushOrder) {
    Buffer b;
    // The double begins at offset 1, behind a single byte. Values are packed without padding, so
    // the code that reads them cannot count on alignment.
    b.pushuc(1).pushd(2.5).pushs("three").pushus(4).pushs(std::string(250, '5').c_str()).pushl(-6);
    ASSERT_EQ(b.count(), 6u);
    EXPECT_EQ(b.arg(0), "1");
    EXPECT_EQ(b.arg(1), "2.5");
    EXPECT_EQ(b.arg(2), "three");
    EXPECT_EQ(b.arg(3), "4");
    EXPECT_EQ(b.arg(4), std::string(250, '5'));
    EXPECT_EQ(b.arg(5), "-6");
    // The sizes add up to 37 bytes, one term for each push in order, which leaves 987.
    EXPECT_EQ(freeBytes(b), 1024u - (1 + 8 + 6 + 2 + 16 + 4));
}

TEST(CArgBufferCopy, CopiesOwnTheirHeapTexts) {
    const std::string longText(300, 'L');
    // Held by pointer so that the original can be destroyed before the copies are read. A copy
    // that shared its heap text would then point to freed memory.
    auto original = std::make_unique<Buffer>();
    original->pushs("short").pushs(longText.c_str()).pushi(9);
    Buffer copy(*original);
    Buffer assigned;
    assigned.pushs(std::string(400, 'o').c_str()); // released by the assignment
    assigned = *original;
    original->clear();
    EXPECT_EQ(original->count(), 0u);
    original.reset();
    for (Buffer* b : {&copy, &assigned}) {
        ASSERT_EQ(b->count(), 3u);
        EXPECT_EQ(b->arg(0), "short");
        EXPECT_EQ(b->arg(1), longText);
        EXPECT_EQ(b->arg(2), "9");
        EXPECT_EQ(freeBytes(*b), 1024u - (6 + 16 + 4));
    }
    // Clearing one copy must not release the long text of the other.
    copy.clear();
    EXPECT_EQ(assigned.arg(1), longText);
    // Self-assignment must not free the heap text before copying from it.
    assigned = assigned;
    EXPECT_EQ(assigned.arg(1), longText);
}

TEST(CArgBufferCopy, CopiesKeepAddingWhereTheOriginalStopped) {
    Buffer a;
    a.pushs(std::string(199, 'a').c_str());
    Buffer b(a);
    // The integer goes behind the 200 bytes copied from the other buffer and takes 4 more. The
    // source keeps its own count and fill level.
    b.pushi(1);
    EXPECT_EQ(freeBytes(b), 1024u - 204);
    EXPECT_EQ(freeBytes(a), 1024u - 200);
    EXPECT_EQ(a.count(), 1u);
}

TEST(CArgBufferClear, EmptiesAndStartsAgainAtTheFront) {
    Buffer b;
    // Clearing a buffer that never held anything is allowed and leaves the count at 0.
    b.clear();
    EXPECT_EQ(b.count(), 0u);
    // Even rounds push a heap text and odd rounds an inline one, so clear() has to cope with both
    // kinds mixed. 720 and 270 bytes make 990, which leaves 34.
    for (int i = 0; i < 90; ++i) // 45 * 16 + 45 * 6 bytes
        b.pushs(std::string(i % 2 ? 5 : 250, 'c').c_str());
    EXPECT_EQ(freeBytes(b), 1024u - 990);
    b.clear();
    EXPECT_EQ(b.count(), 0u);
    EXPECT_EQ(freeBytes(b), 1024u);
    b.pushs("again");
    EXPECT_EQ(b.arg(0), "again");
    expectFailure([&] { (void)b.arg(1); }, "Cannot access argument 1.", "Out of bounds.");
}

TEST(CArgBufferSubstitute, ReplacesPlaceholdersInOnePass) {
    Buffer b;
    // Placeholders count from 1, so "%1" stands for arg(0). That argument is itself "%2", and it
    // must appear in the result as it is. A second pass over the text would turn it into "b".
    b.pushs("%2").pushs("b");
    std::string text = "%1 %2 %3 %";
    b.substitute(text);
    // "%3" has no argument and the last "%" has no number, so both stay as written.
    EXPECT_EQ(text, "%2 b %3 %");
    Buffer none;
    std::string untouched = "%1";
    none.substitute(untouched);
    EXPECT_EQ(untouched, "%1");
}
