// class_a/standard/CBuffer.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

namespace qel {

/// A position in a buffer: the buffer, an index and an at-end flag. The shared end sentinel
/// has no buffer. A reverse position dereferences the element before its index.
template <class Buffer, class Element, bool Reverse>
class CBufferPosition {
public:
    CBufferPosition() = default;
    CBufferPosition(Buffer* buffer, uint64_t index, bool atEnd)
        : _buffer(buffer), _index(index), _atEnd(atEnd) {}
    CBufferPosition(const CBufferPosition&) = default;
    CBufferPosition& operator=(const CBufferPosition&) = default;
    virtual ~CBufferPosition() = default;

    /// The one end sentinel of this iterator class, made on first use.
    static const CBufferPosition& sentinel() {
        static const CBufferPosition end(nullptr, 0, true);
        return end;
    }

    /// Pointer to the element; null at the end.
    Element* operator*() const {
        if (_atEnd || _buffer == nullptr)
            return nullptr;
        return _buffer->at(Reverse ? _index - 1 : _index);
    }

    CBufferPosition& operator++() {
        if (_atEnd || _buffer == nullptr)
            return *this;
        if constexpr (Reverse) {
            --_index;
            _atEnd = _index == 0;
        } else {
            ++_index;
            _atEnd = _index >= _buffer->size();
        }
        return *this;
    }

    CBufferPosition operator++(int) {
        CBufferPosition before(*this);
        ++*this;
        return before;
    }

    /// Any two positions at the end are equal, whatever their buffers and indexes.
    bool operator==(const CBufferPosition& other) const {
        if (_atEnd && other._atEnd)
            return true;
        return _atEnd == other._atEnd && _index == other._index && _buffer == other._buffer;
    }
    bool operator!=(const CBufferPosition& other) const { return !(*this == other); }

    Buffer* buffer() const { return _buffer; }
    uint64_t index() const { return _index; }
    bool atEnd() const { return _atEnd; }

private:
    Buffer* _buffer = nullptr;
    uint64_t _index = 0;
    bool _atEnd = true;
};

template <class T, std::size_t N> class CBuffer;

template <class T, std::size_t N>
using CBufferIterator = CBufferPosition<CBuffer<T, N>, T, false>;
template <class T, std::size_t N>
using CBufferConstIterator = CBufferPosition<const CBuffer<T, N>, const T, false>;
template <class T, std::size_t N>
using CBufferReverseIterator = CBufferPosition<CBuffer<T, N>, T, true>;
template <class T, std::size_t N>
using CBufferConstReverseIterator = CBufferPosition<const CBuffer<T, N>, const T, true>;

/// Growable array that keeps up to N elements inside the object and moves to a heap block,
/// doubling its capacity, only when it must hold more. Elements are copied as raw bytes.
template <class T, std::size_t N>
class CBuffer {
    static_assert(N > 0, "a buffer needs inline storage");
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied as raw bytes");

public:
    using iterator = CBufferIterator<T, N>;
    using const_iterator = CBufferConstIterator<T, N>;
    using reverse_iterator = CBufferReverseIterator<T, N>;
    using const_reverse_iterator = CBufferConstReverseIterator<T, N>;

    /// A hint above N allocates exactly that many elements at once.
    explicit CBuffer(uint64_t sizeHint = 0) {
        if (sizeHint > N)
            _take(std::make_unique<T[]>(sizeHint), sizeHint);
    }
    /// Takes over the other buffer's capacity.
    CBuffer(const CBuffer& other) : CBuffer(other._capacity) {
        _copy(_data, other._data, other._size);
        _size = other._size;
    }
    /// Holds the elements, as a buffer built with the hint that appends them does.
    CBuffer(const T* elements, uint64_t n, uint64_t sizeHint) : CBuffer(sizeHint) {
        if (elements == nullptr || n == 0)
            return;
        if (n > _capacity) {
            append(elements, n);
            return;
        }
        _copy(_data, elements, n);
        _size = n;
    }
    /// Takes over the other buffer's heap block (else copies its inline elements) and
    /// capacity; the other is left empty, with its inline storage.
    CBuffer(CBuffer&& other) noexcept {
        if (other._heap) {
            _heap = std::move(other._heap);
            _data = _heap.get();
            _capacity = other._capacity;
            other._data = other._inline;
            other._capacity = N;
        } else {
            // The whole inline storage in one copy of a fixed size: no call for a short buffer.
            std::memcpy(static_cast<void*>(_inline), other._inline, sizeof _inline);
        }
        _size = other._size;
        other._size = 0;
    }
    CBuffer& operator=(const CBuffer& other) {
        assign(other);
        return *this;
    }
    virtual ~CBuffer() = default;

    uint64_t size() const { return _size; }
    uint64_t capacity() const { return _capacity; }
    bool empty() const { return _size == 0; }
    T* data() { return _data; }
    const T* data() const { return _data; }
    /// No bounds check.
    T* at(uint64_t i) { return _data + i; }
    const T* at(uint64_t i) const { return _data + i; }

    void reserve(uint64_t n) {
        if (_capacity < n)
            _grow(n);
    }

    void push_back(T value) {
        reserve(_checkedSum(_size, 1));
        _data[_size++] = value;
    }

    /// The source may lie inside this buffer.
    void append(const T* elements, uint64_t n) {
        if (elements == nullptr || n == 0)
            return;
        const bool inside = _owns(elements);
        const uint64_t offset = inside ? static_cast<uint64_t>(elements - _data) : 0;
        reserve(_checkedSum(_size, n));
        if (inside)
            elements = _data + offset;
        std::memmove(static_cast<void*>(_data + _size), elements, n * sizeof(T));
        _size += n;
    }

    void append(T value, uint64_t n) {
        reserve(_checkedSum(_size, n));
        for (uint64_t i = 0; i < n; ++i)
            _data[_size + i] = value;
        _size += n;
    }

    void assign(uint64_t n, T value) {
        reserve(n);
        for (uint64_t i = 0; i < n; ++i)
            _data[i] = value;
        _size = n;
    }

    /// Reserves the other buffer's capacity, not only its size.
    void assign(const CBuffer& other) {
        if (&other == this)
            return;
        reserve(other._capacity);
        _copy(_data, other._data, other._size);
        _size = other._size;
    }

    /// The source may lie inside this buffer.
    void assign(const T* elements, uint64_t n)
        requires std::is_same_v<T, char>
    {
        const bool inside = elements != nullptr && _owns(elements);
        const uint64_t offset = inside ? static_cast<uint64_t>(elements - _data) : 0;
        reserve(n);
        if (inside)
            elements = _data + offset;
        if (n != 0)
            std::memmove(static_cast<void*>(_data), elements, n * sizeof(T));
        _size = n;
    }

    /// Inserts before position pos; a position past the end appends.
    void insert(uint64_t pos, T value) {
        if (pos > _size)
            pos = _size;
        reserve(_checkedSum(_size, 1));
        if (pos < _size)
            std::memmove(static_cast<void*>(_data + pos + 1), _data + pos,
                         (_size - pos) * sizeof(T));
        _data[pos] = value;
        ++_size;
    }

    /// The dropped element keeps its value in the storage.
    void pop_back() {
        if (_size > 0)
            --_size;
    }

    /// Zero-fills the whole storage; the capacity stays.
    void clear() {
        std::memset(static_cast<void*>(_data), 0, _capacity * sizeof(T));
        _size = 0;
    }

    iterator begin() { return iterator(this, 0, _size == 0); }
    const_iterator begin() const { return const_iterator(this, 0, _size == 0); }
    const iterator& end() { return iterator::sentinel(); }
    const const_iterator& end() const { return const_iterator::sentinel(); }
    reverse_iterator rbegin() { return reverse_iterator(this, _size, _size == 0); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(this, _size, _size == 0); }
    const reverse_iterator& rend() { return reverse_iterator::sentinel(); }
    const const_reverse_iterator& rend() const { return const_reverse_iterator::sentinel(); }

    bool operator==(const CBuffer& other) const {
        return _size == other._size && std::memcmp(_data, other._data, _size * sizeof(T)) == 0;
    }
    bool operator!=(const CBuffer& other) const { return !(*this == other); }
    /// Lexicographic over the bytes as unsigned values; a prefix is the smaller.
    bool operator<(const CBuffer& other) const { return _compare(other) < 0; }
    bool operator>(const CBuffer& other) const { return !(*this < other) && !(*this == other); }
    bool operator<=(const CBuffer& other) const { return !(*this > other); }
    bool operator>=(const CBuffer& other) const { return !(*this < other); }

private:
    static constexpr uint64_t kMaxElements = std::numeric_limits<uint64_t>::max() / sizeof(T);

    static uint64_t _checkedSum(uint64_t a, uint64_t b) {
        if (b > kMaxElements - a)
            throw std::bad_alloc();
        return a + b;
    }

    static void _copy(T* to, const T* from, uint64_t n) {
        if (n != 0)
            std::memcpy(static_cast<void*>(to), from, n * sizeof(T));
    }

    bool _owns(const T* p) const {
        std::less<const T*> before;
        return !before(p, _data) && before(p, _data + _capacity);
    }

    int _compare(const CBuffer& other) const {
        const uint64_t common = _size < other._size ? _size : other._size;
        const int order = common == 0 ? 0 : std::memcmp(_data, other._data, common * sizeof(T));
        if (order != 0)
            return order;
        return _size < other._size ? -1 : (_size > other._size ? 1 : 0);
    }

    /// Doubles the capacity until it holds n; the old storage stays if allocation fails.
    void _grow(uint64_t n) {
        if (n > kMaxElements)
            throw std::bad_alloc();
        uint64_t capacity = _capacity;
        while (capacity < n)
            capacity = capacity > kMaxElements / 2 ? n : capacity * 2;
        if (capacity <= N)
            return;
        auto block = std::make_unique<T[]>(capacity);
        _copy(block.get(), _data, _size);
        _take(std::move(block), capacity);
    }

    void _take(std::unique_ptr<T[]> block, uint64_t capacity) {
        _heap = std::move(block);
        _data = _heap.get();
        _capacity = capacity;
    }

    T _inline[N] = {};
    std::unique_ptr<T[]> _heap;
    T* _data = _inline;
    uint64_t _size = 0;
    uint64_t _capacity = N;
};

} // namespace qel
