// class_a/standard/tests/CBufferTest.cpp
#include "class_a/standard/CBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace {

using qel::CBuffer;
using Bytes = std::vector<unsigned char>;
using ByteBuffer = CBuffer<unsigned char, 64>;

// Exercises a growable buffer that keeps up to N elements inside the object and moves to the heap
// beyond that, mostly with 64 bytes inline. Helpers build buffers from vectors and read them back,
// so expectations can be written as plain byte lists. The tests follow growth, appending,
// assigning, copying, inserting, clearing, comparison and iteration in both directions. Many of
// them use sizes around 64, where the storage changes its place.
Bytes contents(const ByteBuffer& b) {
    return Bytes(b.data(), b.data() + b.size());
}

ByteBuffer bufferOf(const Bytes& bytes) {
    ByteBuffer b;
    b.append(bytes.data(), bytes.size());
    return b;
}

// Tells inline from heap storage by whether the data pointer falls within the object's own bytes.
// It looks at the address and not at the contents, so it works for an empty buffer too.
template <class B>
bool storedInline(const B& b) {
    const auto* self = reinterpret_cast<const unsigned char*>(&b);
    const auto* data = reinterpret_cast<const unsigned char*>(b.data());
    return data >= self && data < self + sizeof(b);
}

// Gives 3, 10, 17 and so on, wrapping at 256. As 7 is odd, no value recurs within 256 elements, so
// a skipped or misplaced byte shows up.
Bytes sequence(size_t n) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    return bytes;
}

// A row sets at most one of the two element counts, because both ways of adding start at the front
// of the same sequence and the result is compared with that sequence once.
struct GrowthCase {
    uint64_t hint;
    size_t pushedOneByOne;
    size_t appendedAtOnce;
    uint64_t capacity;
    bool isInline;
};
// A hint above 64 is taken exactly, so 65 gives 65. Later growth doubles the present capacity
// until the request fits: 300 elements go through 64, 128 and 256 to 512, and 401 elements after a
// hint of 100 go through 200 and 400 to 800.
const GrowthCase kGrowth[] = {
    {0, 0, 0, 64, true},      {10, 0, 0, 64, true},     {64, 0, 0, 64, true},
    {65, 0, 0, 65, false},    {100, 0, 0, 100, false},  {10, 64, 0, 64, true},
    {10, 65, 0, 128, false},  {10, 0, 300, 512, false}, {10, 0, 128, 128, false},
    {100, 101, 0, 200, false}, {100, 0, 401, 800, false}, {10, 0, 64, 64, true},
};

TEST(CBufferGrowth, KeepsInlineUpToNThenDoublesOnTheHeap) {
    for (const auto& c : kGrowth) {
        ByteBuffer b(c.hint);
        const Bytes bytes = sequence(std::max(c.pushedOneByOne, c.appendedAtOnce));
        for (size_t i = 0; i < c.pushedOneByOne; ++i)
            b.push_back(bytes[i]);
        b.append(bytes.data(), c.appendedAtOnce);
        SCOPED_TRACE(testing::Message() << "hint " << c.hint << ", pushed " << c.pushedOneByOne
                                        << ", appended " << c.appendedAtOnce);
        EXPECT_EQ(b.capacity(), c.capacity);
        EXPECT_EQ(storedInline(b), c.isInline);
        EXPECT_EQ(contents(b), bytes);
    }
}

TEST(CBufferGrowth, ReserveNeverShrinksNorReturnsInline) {
    ByteBuffer b;
    b.reserve(200);
    // reserve gets here by doubling, 64 to 128 to 256, unlike a constructor hint above 64, which
    // is taken exactly.
    EXPECT_EQ(b.capacity(), 256u);
    b.reserve(10);
    EXPECT_EQ(b.capacity(), 256u);
    b.clear();
    EXPECT_EQ(b.capacity(), 256u);
    EXPECT_FALSE(storedInline(b));
}

TEST(CBufferGrowth, RefusesSizesBeyondTheAddressSpaceAndKeepsContents) {
    ByteBuffer b = bufferOf({1, 2, 3});
    const unsigned char byte = 9;
    // Three elements plus this count do not fit in 64 bits: the sum wraps to 2, and to 1 for the
    // next call. A check made on the wrapped sum would find enough room and let the copy run.
    EXPECT_THROW(b.append(&byte, std::numeric_limits<uint64_t>::max()), std::bad_alloc);
    EXPECT_THROW(b.append(byte, std::numeric_limits<uint64_t>::max() - 1), std::bad_alloc);
    // A refused append must leave both the contents and the capacity as they were.
    EXPECT_EQ(contents(b), (Bytes{1, 2, 3}));
    EXPECT_EQ(b.capacity(), 64u);
}

TEST(CBufferAppend, CopiesFromItsOwnStorageAcrossGrowth) {
    // Doubling 31, 32 and 33 elements ends just below, at and just above the inline limit. From 33
    // on the source lies in storage that the call itself outgrows, so the old elements must stay
    // readable until they have been copied.
    for (size_t n : {1, 31, 32, 33, 64, 100}) {
        ByteBuffer b = bufferOf(sequence(n));
        b.append(b.data(), b.size());
        Bytes twice = sequence(n);
        twice.insert(twice.end(), twice.begin(), twice.end());
        EXPECT_EQ(contents(b), twice) << "size " << n;
    }
    ByteBuffer tail = bufferOf(sequence(64));
    // The source is now an offset into the old storage, not its start, and the full buffer has to
    // grow before the four elements fit.
    tail.append(tail.at(60), 4);
    Bytes expected = sequence(64);
    expected.insert(expected.end(), expected.begin() + 60, expected.end());
    EXPECT_EQ(contents(tail), expected);
}

TEST(CBufferAppend, NullPointerOrZeroCountAddsNothing) {
    ByteBuffer b = bufferOf({5});
    // A null source wins over the count, so asking for ten elements adds nothing and raises no
    // error.
    b.append(nullptr, 10);
    const unsigned char byte = 1;
    b.append(&byte, 0);
    b.append(static_cast<unsigned char>(7), 0);
    EXPECT_EQ(contents(b), (Bytes{5}));
}

TEST(CBufferAppend, CopiesOfOneValue) {
    ByteBuffer b = bufferOf({1});
    // 1 + 70 = 71 elements pass the inline limit, so the capacity doubles to 128 and the first
    // element has to survive the move.
    b.append(static_cast<unsigned char>(0xEE), 70);
    Bytes expected(71, 0xEE);
    expected[0] = 1;
    EXPECT_EQ(contents(b), expected);
    EXPECT_EQ(b.capacity(), 128u);
}

TEST(CBufferAssign, CopiesOfOneValueReplaceTheContents) {
    ByteBuffer b = bufferOf(sequence(10));
    // The count comes first here, whereas append takes the value first and the count second.
    b.assign(3, 0x42);
    EXPECT_EQ(contents(b), (Bytes{0x42, 0x42, 0x42}));
    b.assign(0, 0x42);
    EXPECT_TRUE(b.empty());
}

TEST(CBufferAssign, TakesTheOtherBuffersCapacityAndStaysIndependent) {
    ByteBuffer big(300);
    big.append(sequence(5).data(), 5);
    ByteBuffer small = bufferOf({9, 9, 9, 9, 9, 9, 9, 9});
    // The target makes room for the source's capacity of 300, not for its five elements.
    small.assign(big);
    EXPECT_EQ(small.capacity(), 512u); // 64 doubled until it holds 300
    // A hint below the inline size does not lower the capacity, so this buffer starts with 64 and
    // not 20.
    ByteBuffer sized(20);
    sized.assign(bufferOf({1, 2}));
    EXPECT_EQ(sized.capacity(), 64u);
    EXPECT_EQ(contents(small), sequence(5));
    small.push_back(1);
    EXPECT_EQ(big.size(), 5u);

    // Assigning a buffer to itself must keep its six elements, five copied and one pushed.
    // Emptying the target before reading the source would lose them.
    small.assign(small);
    EXPECT_EQ(contents(small).size(), 6u);
}

TEST(CBufferAssign, CharInstanceCopiesPointerAndCount) {
    CBuffer<char, 1024> b;
    b.assign("record", 6);
    EXPECT_EQ(std::string(b.data(), b.size()), "record");
    // Source and target overlap: characters 2 to 4 move to places 0 to 2, so the copy must not
    // assume separate memory.
    b.assign(b.data() + 2, 3);
    EXPECT_EQ(std::string(b.data(), b.size()), "cor");
    const std::string longText(3000, 'x');
    b.assign(longText.data(), longText.size());
    // 1024 doubles to 2048 and then to 4096 before 3000 characters fit.
    EXPECT_EQ(b.capacity(), 4096u);
    EXPECT_EQ(std::string(b.data(), b.size()), longText);
    b.assign(nullptr, 0);
    EXPECT_TRUE(b.empty());
}

TEST(CBufferCopy, TakesCapacityAndOwnsItsStorage) {
    for (uint64_t hint : {0, 64, 65, 300}) {
        ByteBuffer original(hint);
        original.append(sequence(20).data(), 20);
        ByteBuffer copy(original);
        // The copy takes the capacity exactly, 65 and 300 included, where assign gets there by
        // doubling.
        EXPECT_EQ(copy.capacity(), original.capacity()) << "hint " << hint;
        EXPECT_EQ(contents(copy), contents(original)) << "hint " << hint;
        EXPECT_NE(copy.data(), original.data()) << "hint " << hint;
        // Up to a hint of 64 the copy must point into itself. Taking over the source's pointer
        // would leave it reading another object's bytes.
        EXPECT_EQ(storedInline(copy), hint <= 64) << "hint " << hint;
        *copy.at(0) = 0xFF;
        EXPECT_EQ(*original.at(0), sequence(1)[0]) << "hint " << hint;
    }
    ByteBuffer target = bufferOf({1});
    // The target goes from one inline element to a hundred, and its contents must outlive the
    // temporary on the right.
    target = bufferOf(sequence(100));
    EXPECT_EQ(contents(target), sequence(100));
}

struct InsertCase {
    Bytes before;
    uint64_t pos;
    Bytes after;
};
const InsertCase kInserts[] = {
    {{}, 0, {0xAA}},
    {{1, 2, 3}, 0, {0xAA, 1, 2, 3}},
    {{1, 2, 3}, 1, {1, 0xAA, 2, 3}},
    {{1, 2, 3}, 3, {1, 2, 3, 0xAA}},
    {{1, 2, 3}, 99, {1, 2, 3, 0xAA}}, // a position past the end appends
};

TEST(CBufferInsert, ShiftsTheTailUp) {
    for (const auto& c : kInserts) {
        ByteBuffer b = bufferOf(c.before);
        b.insert(c.pos, 0xAA);
        EXPECT_EQ(contents(b), c.after) << "at " << c.pos << " of " << c.before.size();
    }
    // A full inline buffer has to grow and open the gap in one call: the 54 elements from position
    // 10 on move up by one.
    ByteBuffer full = bufferOf(sequence(64));
    full.insert(10, 0xAA);
    Bytes expected = sequence(64);
    expected.insert(expected.begin() + 10, 0xAA);
    EXPECT_EQ(contents(full), expected);
    EXPECT_EQ(full.capacity(), 128u);
}

TEST(CBufferPopBack, DropsTheLastOnlyWhenThereIsOne) {
    ByteBuffer b;
    b.pop_back();
    EXPECT_EQ(b.size(), 0u);
    b = bufferOf({1, 2});
    b.pop_back();
    EXPECT_EQ(contents(b), (Bytes{1}));
    EXPECT_EQ(*b.at(1), 2); // the storage keeps the dropped value
}

TEST(CBufferClear, ZeroFillsTheWholeStorageAndKeepsCapacity) {
    for (uint64_t capacity : {64, 256}) {
        ByteBuffer b(capacity);
        b.append(static_cast<unsigned char>(0xAA), capacity);
        // Two elements are dropped first so that 0xAA remains beyond the size. A clear that zeroed
        // just the elements in use would leave them behind.
        b.pop_back();
        b.pop_back();
        b.clear();
        EXPECT_EQ(b.size(), 0u);
        EXPECT_EQ(b.capacity(), capacity);
        // Reads up to the capacity, as the size is already zero.
        EXPECT_EQ(Bytes(b.data(), b.data() + capacity), Bytes(capacity, 0)) << capacity;
    }
}

struct OrderCase {
    Bytes left;
    Bytes right;
};
// Values from 0x80 up show that bytes compare as unsigned; as a signed char 0x80 would be -128 and
// sort before 0x7F. A prefix sorts before the longer buffer, so {1, 2} is less than {1, 2, 0}.
const OrderCase kOrders[] = {
    {{}, {}},           {{}, {0}},          {{1, 2}, {1, 2, 0}}, {{1, 2}, {1, 3}},
    {{2}, {1, 0xFF}},   {{0x80}, {0x7F}},   {{0xFF}, {0}},       {{1, 2, 3}, {1, 2, 3}},
    {{0, 0}, {0}},      {{5, 0xFF, 0}, {5, 0xFF, 1}},
};

TEST(CBufferCompare, OrdersLikeUnsignedLexicographicComparison) {
    for (const auto& c : kOrders) {
        // The second pass swaps the sides, so the table needs to list a pair in one order alone.
        for (int flip = 0; flip < 2; ++flip) {
            const Bytes& l = flip ? c.right : c.left;
            const Bytes& r = flip ? c.left : c.right;
            const ByteBuffer a = bufferOf(l);
            const ByteBuffer b = bufferOf(r);
            const bool less = std::lexicographical_compare(l.begin(), l.end(), r.begin(), r.end());
            const bool equal = l == r;
            SCOPED_TRACE(testing::Message() << "sizes " << l.size() << " and " << r.size()
                                            << (l.empty() ? "" : ", first byte ")
                                            << (l.empty() ? 0 : int(l[0])));
            EXPECT_EQ(a == b, equal);
            EXPECT_EQ(a != b, !equal);
            EXPECT_EQ(a < b, less);
            EXPECT_EQ(a > b, !less && !equal);
            EXPECT_EQ(a <= b, less || equal);
            EXPECT_EQ(a >= b, !less);
        }
    }
}

TEST(CBufferCompare, IgnoresStorageBeyondTheSize) {
    ByteBuffer a = bufferOf({1, 2, 3});
    // The third byte stays in the storage, so a comparison that read beyond the size would find a
    // difference.
    a.pop_back();
    EXPECT_TRUE(a == bufferOf({1, 2}));
}

TEST(CBufferIterator, VisitsEveryElementOnceInOrder) {
    for (size_t n : {0, 1, 2, 64, 65}) {
        ByteBuffer b = bufferOf(sequence(n));
        Bytes seen;
        // The iterator yields a pointer to the element, so reaching the value takes two
        // dereferences.
        for (auto it = b.begin(); it != b.end(); ++it)
            seen.push_back(**it);
        EXPECT_EQ(seen, sequence(n)) << "size " << n;

        const ByteBuffer& cb = b;
        seen.clear();
        // The const pass steps with the postfix form, so both ways of advancing are covered.
        for (auto it = cb.begin(); it != cb.end(); it++)
            seen.push_back(**it);
        EXPECT_EQ(seen, sequence(n)) << "const, size " << n;
    }
}

TEST(CBufferIterator, WritesThroughTheElementPointer) {
    ByteBuffer b = bufferOf({1, 2, 3});
    // p is a copy, but a copy of a pointer, so writing through it still changes the buffer.
    for (auto p : b)
        *p = static_cast<unsigned char>(*p * 10);
    EXPECT_EQ(contents(b), (Bytes{10, 20, 30}));
}

TEST(CBufferIterator, AllIteratorsAtTheEndAreEqual) {
    ByteBuffer a = bufferOf({1, 2});
    ByteBuffer b;
    EXPECT_EQ(&a.end(), &b.end()); // one shared sentinel
    // An empty buffer begins at the end, and end positions compare equal whichever buffer they
    // came from.
    EXPECT_TRUE(b.begin() == a.end());
    auto it = a.begin();
    ++it;
    ++it;
    EXPECT_TRUE(it == b.begin());
    EXPECT_TRUE(it == a.end());
    // At the end the element pointer is null, not the address one past the last element.
    EXPECT_EQ(*it, nullptr);
    ++it; // stepping past the end stays at the end
    EXPECT_TRUE(it == a.end());
    EXPECT_EQ(*a.end(), nullptr);
}

TEST(CBufferIterator, PositionsCompareByBufferAndIndex) {
    ByteBuffer a = bufferOf({1, 2});
    ByteBuffer b = bufferOf({1, 2});
    EXPECT_TRUE(a.begin() == a.begin());
    // Both buffers hold the same bytes, so it is their identity and not their contents that makes
    // the positions differ.
    EXPECT_FALSE(a.begin() == b.begin());
    auto it = a.begin();
    auto old = it++;
    EXPECT_TRUE(old == a.begin());
    EXPECT_FALSE(it == a.begin());
    EXPECT_EQ(*it, a.at(1));
    auto copy(it);
    EXPECT_TRUE(copy == it);
}

TEST(CBufferIterator, KeepsItsPositionWhenTheBufferGrows) {
    ByteBuffer b = bufferOf(sequence(64));
    auto it = b.begin();
    ++it;
    // The 65th element moves the storage from the object to the heap. The iterator must then give
    // element 1 at its new address, so it cannot rely on an element pointer taken earlier.
    b.push_back(0);
    EXPECT_EQ(*it, b.at(1));
}

TEST(CBufferReverseIterator, VisitsTheElementsBackwards) {
    // With no elements rbegin must already equal rend, or the loop body would run for an element
    // that does not exist.
    for (size_t n : {0, 1, 3}) {
        ByteBuffer b = bufferOf(sequence(n));
        Bytes seen;
        for (auto it = b.rbegin(); it != b.rend(); ++it)
            seen.push_back(**it);
        const ByteBuffer& cb = b;
        Bytes constSeen;
        for (auto it = cb.rbegin(); it != cb.rend(); ++it)
            constSeen.push_back(**it);
        Bytes expected = sequence(n);
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected) << "size " << n;
        EXPECT_EQ(constSeen, expected) << "size " << n;
    }
}

} // namespace
