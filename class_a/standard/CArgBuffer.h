// class_a/standard/CArgBuffer.h
#pragma once
#include "class_a/standard/CArgBufferErrors.h"
#include "class_a/standard/CObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace qel {

/// Typed message arguments copied into a fixed area: at most maxArgs values in bufferBytes
/// bytes; a text of 200 bytes or more (terminating zero counted) lives in a heap copy and takes
/// 16 bytes of the area. N only tells instances apart.
template <size_t maxArgs, size_t bufferBytes, size_t N> class CArgBuffer {
public:
    /// How a value is stored and rendered.
    enum Type : int32_t {
        Int8 = 0,   // "%li"
        UInt8 = 1,  // "%lu"
        Int16 = 2,  // "%li"
        UInt16 = 3, // "%lu"
        Long = 4,   // "%li"
        ULong = 5,  // "%lu"
        Hex = 6,    // "%#lx"
        Int = 7,    // "%i"
        UInt = 8,   // "%u"
        Double = 9, // "%g"
        InlineText = 10,
        HeapText = 11,
    };
    /// Longest text stored inline, in bytes with its terminating zero (the same in every instance).
    static constexpr uint64_t kInlineLimit = 200;
    /// Area bytes of a heap text: its length (64 bits), then the block's place.
    static constexpr uint64_t kHeapEntryBytes = 16;

    CArgBuffer() = default;
    CArgBuffer(const CArgBuffer& other) { copyFrom(other); }
    CArgBuffer& operator=(const CArgBuffer& other) { return copyFrom(other); }
    virtual ~CArgBuffer() { _releaseHeapTexts(); }

    /// Makes this buffer an independent copy of the other (heap texts duplicated).
    CArgBuffer& copyFrom(const CArgBuffer& other);
    /// Frees the heap texts and empties the buffer.
    virtual void clear();
    /// Fails unless one more argument of the given size fits.
    virtual void _checkSpace(uint64_t bytes);

    CArgBuffer& pushsc(int8_t value) { return _pushValue(value, Int8); }
    CArgBuffer& pushuc(uint8_t value) { return _pushValue(value, UInt8); }
    CArgBuffer& pushss(int16_t value) { return _pushValue(value, Int16); }
    CArgBuffer& pushus(uint16_t value) { return _pushValue(value, UInt16); }
    CArgBuffer& pushl(int32_t value) { return _pushValue(value, Long); }
    CArgBuffer& pushul(uint32_t value) { return _pushValue(value, ULong); }
    CArgBuffer& pushx(uint32_t value) { return _pushValue(value, Hex); }
    CArgBuffer& pushi(int value) { return _pushValue(value, Int); }
    CArgBuffer& pushu(unsigned value) { return _pushValue(value, UInt); }
    CArgBuffer& pushd(double value) { return _pushValue(value, Double); }
    /// A zero-terminated text: inline up to 199 characters, else a heap copy.
    CArgBuffer& pushs(const char* text);
    /// The characters up to the first zero byte.
    CArgBuffer& pushString(const std::string& text) { return pushs(text.c_str()); }
    /// A heap copy of length bytes of text (the terminating zero counted).
    CArgBuffer& _push(const char* text, uint64_t length);

    CArgBuffer& operator<<(const char* text) { return pushs(text); }
    CArgBuffer& operator<<(const std::string& text) { return pushString(text); }
    CArgBuffer& operator<<(bool value) { return pushs(value ? "true" : "false"); }
    CArgBuffer& operator<<(char value) {
        const char text[2] = {value, '\0'};
        return pushs(text);
    }
    CArgBuffer& operator<<(int8_t value) { return pushsc(value); }
    CArgBuffer& operator<<(uint8_t value) { return pushuc(value); }
    CArgBuffer& operator<<(int16_t value) { return pushss(value); }
    CArgBuffer& operator<<(uint16_t value) { return pushus(value); }
    CArgBuffer& operator<<(int32_t value) { return pushl(value); }
    CArgBuffer& operator<<(uint32_t value) { return pushul(value); }
    // 64-bit values keep their low 32 bits.
    CArgBuffer& operator<<(long value) { return pushl(static_cast<int32_t>(value)); }
    CArgBuffer& operator<<(unsigned long value) { return pushul(static_cast<uint32_t>(value)); }
    CArgBuffer& operator<<(long long value) { return pushl(static_cast<int32_t>(value)); }
    CArgBuffer& operator<<(unsigned long long value) {
        return pushul(static_cast<uint32_t>(value));
    }
    CArgBuffer& operator<<(double value) { return pushd(value); }
    CArgBuffer& operator<<(const CObject& value) { return pushString(value.toString()); }

    uint64_t count() const { return _count; }
    /// Argument index (from 0) as text.
    std::string arg(uint64_t index) const;
    /// Replaces "%1".."%9" by the arguments in one pass over the text: inserted texts are not
    /// searched again; placeholders above the count stay.
    void substitute(std::string& text) const;

private:
    struct Entry {
        uint64_t offset;
        int32_t type;
        char* heap; // owned block of a heap text
    };
    using Handler = void (*)(const char*);
    using IndexHandler = void (*)(const char*, uint64_t);

    bool _fits(uint64_t bytes) const { return _count < maxArgs && bytes <= bufferBytes - _pos; }
    template <class T> CArgBuffer& _pushValue(T value, int32_t type);
    void _append(const void* bytes, uint64_t size, int32_t type, char* heap);
    void _releaseHeapTexts();

    unsigned char _data[bufferBytes] = {};
    uint64_t _pos = 0;
    Entry _entries[maxArgs] = {};
    uint64_t _count = 0;
    Handler _errTooManyArguments = &CArgBufferErrors::errTooManyArguments;
    Handler _errNoBufferSpace = &CArgBufferErrors::errNoBufferSpace;
    Handler _errNoMemory = &CArgBufferErrors::errNoMemory;
    Handler _errInvalidPointer = &CArgBufferErrors::errInvalidPointer;
    IndexHandler _errOutOfBounds = &CArgBufferErrors::errOutOfBounds;
};

template <size_t M, size_t B, size_t N>
CArgBuffer<M, B, N>& CArgBuffer<M, B, N>::copyFrom(const CArgBuffer& other) {
    if (&other == this)
        return *this;
    clear();
    std::memcpy(_data, other._data, other._pos);
    _pos = other._pos;
    _errTooManyArguments = other._errTooManyArguments;
    _errNoBufferSpace = other._errNoBufferSpace;
    _errNoMemory = other._errNoMemory;
    _errInvalidPointer = other._errInvalidPointer;
    _errOutOfBounds = other._errOutOfBounds;
    // The count grows with each entry taken, so that a failed allocation leaves only blocks
    // this buffer owns.
    for (uint64_t i = 0; i < other._count; ++i) {
        Entry entry = other._entries[i];
        if (entry.type == HeapText) {
            uint64_t length = 0;
            std::memcpy(&length, _data + entry.offset, sizeof length);
            entry.heap = new char[length];
            std::memcpy(entry.heap, other._entries[i].heap, length);
        }
        _entries[i] = entry;
        _count = i + 1;
    }
    return *this;
}

template <size_t M, size_t B, size_t N> void CArgBuffer<M, B, N>::clear() {
    _releaseHeapTexts();
    std::memset(_data, 0, _pos);
    for (uint64_t i = 0; i < _count; ++i)
        _entries[i] = Entry{};
    _pos = 0;
    _count = 0;
}

template <size_t M, size_t B, size_t N> void CArgBuffer<M, B, N>::_checkSpace(uint64_t bytes) {
    if (_count >= M)
        _errTooManyArguments("CArgBuffer::_checkSpace");
    if (bytes > B - _pos)
        _errNoBufferSpace("CArgBuffer::_checkSpace");
}

template <size_t M, size_t B, size_t N>
CArgBuffer<M, B, N>& CArgBuffer<M, B, N>::pushs(const char* text) {
    if (text == nullptr) {
        _errInvalidPointer("CArgBuffer::pushs");
        return *this;
    }
    const uint64_t length = std::strlen(text) + 1;
    if (length > kInlineLimit)
        return _push(text, length);
    _checkSpace(length);
    if (_fits(length))
        _append(text, length, InlineText, nullptr);
    return *this;
}

template <size_t M, size_t B, size_t N>
CArgBuffer<M, B, N>& CArgBuffer<M, B, N>::_push(const char* text, uint64_t length) {
    if (text == nullptr) {
        _errInvalidPointer("CArgBuffer::_push");
        return *this;
    }
    _checkSpace(kHeapEntryBytes);
    if (!_fits(kHeapEntryBytes))
        return *this;
    char* block = new (std::nothrow) char[length];
    if (block == nullptr) {
        _errNoMemory("CArgBuffer::_push");
        return *this;
    }
    std::memcpy(block, text, length);
    unsigned char area[kHeapEntryBytes] = {};
    std::memcpy(area, &length, sizeof length);
    _append(area, sizeof area, HeapText, block);
    return *this;
}

template <size_t M, size_t B, size_t N>
template <class T>
CArgBuffer<M, B, N>& CArgBuffer<M, B, N>::_pushValue(T value, int32_t type) {
    _checkSpace(sizeof value);
    if (_fits(sizeof value))
        _append(&value, sizeof value, type, nullptr);
    return *this;
}

template <size_t M, size_t B, size_t N>
void CArgBuffer<M, B, N>::_append(const void* bytes, uint64_t size, int32_t type, char* heap) {
    std::memcpy(_data + _pos, bytes, size);
    _entries[_count] = Entry{_pos, type, heap};
    ++_count;
    _pos += size;
}

template <size_t M, size_t B, size_t N> void CArgBuffer<M, B, N>::_releaseHeapTexts() {
    for (uint64_t i = 0; i < _count; ++i) {
        if (_entries[i].type == HeapText) {
            delete[] _entries[i].heap;
            _entries[i].heap = nullptr;
        }
    }
}

template <size_t M, size_t B, size_t N> std::string CArgBuffer<M, B, N>::arg(uint64_t index) const {
    if (index >= _count) {
        _errOutOfBounds("CArgBuffer::arg", index);
        return std::string();
    }
    const Entry& entry = _entries[index];
    const unsigned char* at = _data + entry.offset;
    auto read = [at](auto value) {
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    char number[64];
    switch (entry.type) {
    case Int8:
        std::snprintf(number, sizeof number, "%li", static_cast<long>(read(int8_t())));
        break;
    case UInt8:
        std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(read(uint8_t())));
        break;
    case Int16:
        std::snprintf(number, sizeof number, "%li", static_cast<long>(read(int16_t())));
        break;
    case UInt16:
        std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(read(uint16_t())));
        break;
    case Long:
        std::snprintf(number, sizeof number, "%li", static_cast<long>(read(int32_t())));
        break;
    case ULong:
        std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(read(uint32_t())));
        break;
    case Hex:
        std::snprintf(number, sizeof number, "%#lx", static_cast<unsigned long>(read(uint32_t())));
        break;
    case Int:
        std::snprintf(number, sizeof number, "%i", read(int()));
        break;
    case UInt:
        std::snprintf(number, sizeof number, "%u", read(unsigned()));
        break;
    case Double:
        std::snprintf(number, sizeof number, "%g", read(double()));
        break;
    case InlineText:
        return std::string(reinterpret_cast<const char*>(at),
                           strnlen(reinterpret_cast<const char*>(at), B - entry.offset));
    case HeapText: {
        const uint64_t length = read(uint64_t());
        return length == 0 ? std::string() : std::string(entry.heap, length - 1);
    }
    default:
        return std::string();
    }
    return number;
}

template <size_t M, size_t B, size_t N>
void CArgBuffer<M, B, N>::substitute(std::string& text) const {
    if (_count == 0)
        return;
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto index = static_cast<uint64_t>(text[i + 1] - '1');
            if (index < _count) {
                result += arg(index);
                ++i;
                continue;
            }
        }
        result += text[i];
    }
    text.swap(result);
}

} // namespace qel
