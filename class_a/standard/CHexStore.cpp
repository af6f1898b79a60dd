// class_a/standard/CHexStore.cpp
#include "class_a/standard/CHexStore.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CMessage.h"

#include <functional>

namespace qel {

namespace {

const char kDigits[] = "0123456789ABCDEF";

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A NUL character prints as nothing.
std::string charText(char c) {
    return c == '\0' ? std::string() : std::string(1, c);
}

} // namespace

CHexStore::CHexStore(uint64_t sizeHint, const std::string& separator)
    : _bytes(sizeHint), _separator(separator) {}

CHexStore::CHexStore(const std::string& text, const std::string& separator, uint64_t sizeHint)
    : _bytes(sizeHint), _separator(separator) {
    parse(text.c_str());
}

CHexStore::CHexStore(const char* text, const char* separator, uint64_t sizeHint)
    : _bytes(sizeHint), _separator(separator != nullptr ? separator : "-") {
    parse(text);
}

CHexStore::CHexStore(const CHexStore& other)
    : CObject(other), _bytes(other._bytes), _separator(other._separator) {}

CHexStore& CHexStore::operator=(const CHexStore& other) {
    _separator = other._separator;
    _bytes.assign(other._bytes);
    return *this;
}

CHexStore& CHexStore::operator=(const char* text) {
    _separator.assign(1, '-');
    parse(text);
    return *this;
}

void CHexStore::set(const unsigned char* bytes, uint64_t count) {
    std::less<const unsigned char*> before;
    const unsigned char* storage = _bytes.data();
    if (bytes != nullptr && !before(bytes, storage) && before(bytes, storage + capacity())) {
        // Clearing zero-fills the storage, so bytes of this store are saved first.
        Buffer saved(count);
        saved.append(bytes, count);
        _bytes.clear();
        _bytes.append(saved.data(), saved.size());
        return;
    }
    _bytes.clear();
    _bytes.append(bytes, count);
}

void CHexStore::set(const CIPAddress& address) {
    const unsigned char* bytes = address.raw_addr(); // fails before the store changes
    _bytes.clear();
    _bytes.append(bytes, address.addr_len());
}

void CHexStore::insert(const iterator& position, unsigned char byte) {
    const bool here = position.buffer() == &_bytes && !position.atEnd();
    _bytes.insert(here ? position.index() : _bytes.size(), byte);
}

void CHexStore::string(const std::string& text) {
    parse(text.c_str());
}

std::string CHexStore::string() const {
    std::string text;
    const uint64_t n = _bytes.size();
    if (n == 0)
        return text;
    text.reserve(n * 2 + (n - 1) * _separator.size());
    char pair[2];
    for (uint64_t i = 0; i < n; ++i) {
        if (i != 0)
            text += _separator;
        _byte2Hex(*_bytes.at(i), pair);
        text.append(pair, 2);
    }
    return text;
}

bool CHexStore::isZero() const {
    for (uint64_t i = 0; i < size(); ++i)
        if (rawData()[i] != 0)
            return false;
    return true;
}

bool CHexStore::parse(const char* text) {
    _bytes.clear();
    if (text == nullptr)
        return true;
    const char* p = text;
    while (*p != '\0') {
        // A pair cut short reaches the nybble conversion with the NUL, which fails.
        _bytes.push_back(_hex2Byte(p));
        p += 2;
        if (*p == '\0')
            break;
        // The separator's characters are skipped uncompared, but a digit there would be
        // read as the separator and shift every pair after it.
        for (const char s : _separator) {
            if (*p == '\0')
                break;
            if (*p != s && isHexDigit(*p))
                QEL_THROW(CException, "CHexStore::parse",
                          CMessage("Cannot parse hexadecimal text '%1'.") << text,
                          CMessage("Hexadecimal digit '%1' where a separator belongs.")
                              << charText(*p));
            ++p;
        }
    }
    return true;
}

void CHexStore::_byte2Hex(unsigned char byte, char* out) const {
    out[0] = kDigits[byte >> 4];
    out[1] = kDigits[byte & 0x0F];
}

unsigned char CHexStore::_hex2Byte(const char* text) const {
    const unsigned char high = _char2Nybble(text[0]);
    const unsigned char low = _char2Nybble(text[1]);
    return static_cast<unsigned char>((high << 4) | low);
}

unsigned char CHexStore::_char2Nybble(char c) const {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned char>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned char>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned char>(c - 'a' + 10);
    QEL_THROW(CException, "CHexStore::_char2Nybble", CMessage("Cannot convert character to nybble."),
              CMessage("Invalid hexadecimal character '%1'.") << charText(c));
}

CHexStore& CHexStore::operator+=(const CHexStore& other) {
    _bytes.append(other._bytes.data(), other._bytes.size());
    return *this;
}

CHexStore CHexStore::operator+(const CHexStore& other) const {
    CHexStore sum(*this);
    sum += other;
    return sum;
}

} // namespace qel
