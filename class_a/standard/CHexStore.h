// class_a/standard/CHexStore.h
#pragma once
#include "class_a/standard/CBuffer.h"
#include "class_a/standard/CObject.h"

#include <cstdint>
#include <string>
#include <utility>

namespace qel {

class CIPAddress;

/// A byte sequence written and read as pairs of hexadecimal digits with a separator between
/// them ("00-1A-FF" by default). The separator takes no part in comparisons.
class CHexStore : public CObject {
public:
    using Buffer = CBuffer<unsigned char, 64>;
    using iterator = Buffer::iterator;
    using const_iterator = Buffer::const_iterator;
    using reverse_iterator = Buffer::reverse_iterator;
    using const_reverse_iterator = Buffer::const_reverse_iterator;

    CHexStore() = default;
    explicit CHexStore(uint64_t sizeHint, const std::string& separator = "-");
    explicit CHexStore(const std::string& text, const std::string& separator = "-",
                       uint64_t sizeHint = 0);
    /// A null separator means "-"; a null text gives an empty store.
    explicit CHexStore(const char* text, const char* separator = nullptr, uint64_t sizeHint = 0);
    /// A null separator means "-". In line: every byte string read from the wire is one.
    CHexStore(const unsigned char* bytes, uint64_t count, const char* separator = nullptr,
              uint64_t sizeHint = 0)
        : _bytes(bytes, count, sizeHint) {
        // The usual separator is the member's default: no copy of the text is made for it.
        if (separator != nullptr && !(separator[0] == '-' && separator[1] == '\0'))
            _separator = separator;
    }
    /// Takes over the other store's capacity and separator.
    CHexStore(const CHexStore& other);
    /// Takes over the other store's bytes, capacity and separator; the other is left valid,
    /// its value unspecified.
    CHexStore(CHexStore&& other) noexcept : CObject(other), _bytes(std::move(other._bytes)) {
        // The usual separator is the member's default already.
        if (other._separator.size() != 1 || other._separator[0] != '-')
            _separator = std::move(other._separator);
    }
    /// In line: every value of a byte-string option ends with it.
    ~CHexStore() override = default;

    CHexStore& operator=(const CHexStore& other);
    /// Resets the separator to "-", then parses the text.
    CHexStore& operator=(const char* text);

    void setSeparator(const std::string& separator) { _separator = separator; }
    /// A null pointer or a count of 0 leaves the store empty; the bytes may lie in this store.
    void set(const unsigned char* bytes, uint64_t count);
    /// The address bytes in network order; an address that is not set fails and changes nothing.
    void set(const CIPAddress& address);

    uint64_t size() const { return _bytes.size(); }
    uint64_t capacity() const { return _bytes.capacity(); }
    bool isEmpty() const { return _bytes.empty(); }
    /// Every byte zero; an empty store counts as zero.
    bool isZero() const;
    /// Null when the store is empty.
    unsigned char* data() { return isEmpty() ? nullptr : _bytes.data(); }
    const unsigned char* data() const { return isEmpty() ? nullptr : _bytes.data(); }
    /// The storage, also when empty.
    unsigned char* rawData() { return _bytes.data(); }
    const unsigned char* rawData() const { return _bytes.data(); }
    /// Pointer to byte i; no bounds check.
    unsigned char* operator[](uint64_t i) { return _bytes.at(i); }
    const unsigned char* operator[](uint64_t i) const { return _bytes.at(i); }

    iterator begin() { return _bytes.begin(); }
    const_iterator begin() const { return _bytes.begin(); }
    const iterator& end() { return _bytes.end(); }
    const const_iterator& end() const { return _bytes.end(); }
    reverse_iterator rbegin() { return _bytes.rbegin(); }
    const_reverse_iterator rbegin() const { return _bytes.rbegin(); }
    const reverse_iterator& rend() { return _bytes.rend(); }
    const const_reverse_iterator& rend() const { return _bytes.rend(); }

    /// Parses the text, as parse does.
    void string(const std::string& text) override;
    /// Two upper-case digits per byte, the separator between two bytes.
    std::string string() const override;
    /// Replaces the bytes by those of the text; the characters between two pairs are skipped
    /// as the separator, but a hexadecimal digit there that is not the separator's fails.
    virtual bool parse(const char* text);

    void push_back(unsigned char byte) { _bytes.push_back(byte); }
    void pop_back() { _bytes.pop_back(); }
    void append(const unsigned char* bytes, uint64_t count) { _bytes.append(bytes, count); }
    void append(unsigned char byte, uint64_t count) { _bytes.append(byte, count); }
    void assign(uint64_t count, unsigned char byte) { _bytes.assign(count, byte); }
    /// Inserts before the iterator's position; an iterator at the end appends.
    void insert(const iterator& position, unsigned char byte);
    /// Zero-fills the storage; the capacity stays.
    void clear() { _bytes.clear(); }

    CHexStore& operator+=(const CHexStore& other);
    CHexStore operator+(const CHexStore& other) const;

    bool operator==(const CHexStore& other) const { return _bytes == other._bytes; }
    bool operator!=(const CHexStore& other) const { return _bytes != other._bytes; }
    bool operator<(const CHexStore& other) const { return _bytes < other._bytes; }
    bool operator>(const CHexStore& other) const { return _bytes > other._bytes; }
    bool operator<=(const CHexStore& other) const { return _bytes <= other._bytes; }
    bool operator>=(const CHexStore& other) const { return _bytes >= other._bytes; }

protected:
    /// Writes the byte as two upper-case hexadecimal digits at out.
    virtual void _byte2Hex(unsigned char byte, char* out) const;
    /// Reads the byte from the two digits at text.
    virtual unsigned char _hex2Byte(const char* text) const;
    unsigned char _char2Nybble(char c) const;

private:
    Buffer _bytes;
    std::string _separator = "-";
};

} // namespace qel
