// host/db/CFbMessage.h
#pragma once
#include <firebird/Interface.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qel::host {

class CFbAttachment;
class CFbStatus;
class CFbTransaction;

/// One input or output message of a statement: its layout and its buffer. Values travel as
/// texts: integers in strict decimal, floating values in their shortest exact form, booleans
/// as 1 and 0, blobs as their bytes; columns of other types (dates, scaled numbers) are handed
/// to the engine as text and converted there.
class CFbMessage {
public:
    /// How a value in the buffer becomes text: the usual column types are told apart without
    /// the engine's type numbers, so that rows turn into texts inline.
    enum class Kind : unsigned char { Other, Short, Long, Int64, Varying };

    struct Column {
        std::string name;
        /// The column's type as the statement declares it, before any change to text.
        unsigned declaredType = 0;
        int declaredScale = 0;
        int subType = 0;
        /// The type in the buffer.
        unsigned type = 0;
        unsigned length = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
        Kind kind = Kind::Other;
    };

    CFbMessage() = default;
    ~CFbMessage();
    CFbMessage(const CFbMessage&) = delete;
    CFbMessage& operator=(const CFbMessage&) = delete;

    /// Lays the message out over the metadata (a reference is taken).
    void layout(Firebird::IMessageMetadata* metadata, CFbStatus& status);
    Firebird::IMessageMetadata* metadata() const { return _metadata; }
    unsigned char* buffer() { return _buffer.data(); }
    unsigned count() const { return static_cast<unsigned>(_columns.size()); }
    const Column& column(unsigned index) const { return _columns[index]; }
    /// The index of the column of that name (exact), or -1.
    int find(const std::string& name) const;

    /// Read for every column of every row, so kept inline.
    bool isNull(unsigned index) const { return isNull(_columns[index], _buffer.data()); }
    /// The same for a column laid out in a buffer of this layout.
    static bool isNull(const Column& column, const unsigned char* buffer) {
        int16_t null = 0;
        std::memcpy(&null, buffer + column.nullOffset, sizeof null);
        return null != 0;
    }
    void setNull(unsigned index);
    /// Stores the value; false when the text is no value of the column's type or does not fit.
    bool setText(unsigned index, std::string_view text, CFbAttachment& attachment,
                 CFbTransaction& transaction);
    /// What setText does for a key-like text (one to nine digits, no leading zero) bound to a
    /// 32- or 64-bit integer column, inline; false for any other text or column, which leaves
    /// the message as it was for setText.
    bool setPlainInteger(unsigned index, std::string_view text) {
        const Column& c = _columns[index];
        if ((c.kind != Kind::Long && c.kind != Kind::Int64) || text.empty() || text.size() > 9 ||
            (text.front() == '0' && text.size() > 1))
            return false;
        int32_t value = 0;
        for (const char digit : text) {
            if (digit < '0' || digit > '9')
                return false;
            value = value * 10 + (digit - '0');
        }
        unsigned char* at = _buffer.data() + c.offset;
        if (c.kind == Kind::Long) {
            std::memcpy(at, &value, sizeof value);
        } else {
            const int64_t wide = value;
            std::memcpy(at, &wide, sizeof wide);
        }
        const int16_t notNull = 0;
        std::memcpy(_buffer.data() + c.nullOffset, &notNull, sizeof notNull);
        return true;
    }
    /// The value of a column that is not null.
    std::string text(unsigned index, CFbAttachment& attachment, CFbTransaction& transaction);
    /// The same value, replacing the text in `out` (whose room is reused).
    void text(unsigned index, std::string& out, CFbAttachment& attachment,
              CFbTransaction& transaction);
    /// The value of a column that is not null in a buffer of this layout, into `out`. Read
    /// for every column of every row: the usual kinds inline, the others out of line.
    static void text(const Column& column, const unsigned char* buffer, std::string& out,
                     CFbAttachment& attachment, CFbTransaction& transaction) {
        char digits[kDigits];
        const char* bytes = nullptr;
        size_t length = 0;
        if (usualText(column, buffer, digits, bytes, length)) [[likely]]
            replaceText(out, bytes, length);
        else
            otherText(column, buffer, out, attachment, transaction);
    }
    /// Room for the text of any integer.
    static constexpr size_t kDigits = 20;
    /// Where the text of a column of a usual kind lies: in the buffer, or written into
    /// `digits`; false for the other kinds, whose text otherText gives.
    [[gnu::always_inline]] static bool usualText(const Column& column,
                                                 const unsigned char* buffer,
                                                 char (&digits)[kDigits], const char*& bytes,
                                                 size_t& length) {
        const unsigned char* at = buffer + column.offset;
        int64_t number = 0;
        switch (column.kind) {
        case Kind::Varying: {
            uint16_t size = 0;
            std::memcpy(&size, at, sizeof size);
            bytes = reinterpret_cast<const char*>(at) + sizeof size;
            length = size;
            return true;
        }
        case Kind::Short:
            number = _load<int16_t>(at);
            break;
        case Kind::Long:
            number = _load<int32_t>(at);
            break;
        case Kind::Int64:
            number = _load<int64_t>(at);
            break;
        case Kind::Other:
            return false;
        }
        bytes = integerDigits(number, digits);
        length = static_cast<size_t>(digits + kDigits - bytes);
        return true;
    }
    /// The text of a column of kind Other that is not null, out of line.
    static void otherText(const Column& column, const unsigned char* buffer, std::string& out,
                          CFbAttachment& attachment, CFbTransaction& transaction) {
        _otherText(column, buffer + column.offset, out, attachment, transaction);
    }
    /// Strict decimal text of an integer, replacing `out`.
    static void integerText(int64_t value, std::string& out) {
        char digits[kDigits];
        const char* start = integerDigits(value, digits);
        replaceText(out, start, static_cast<size_t>(digits + kDigits - start));
    }
    /// Writes the strict decimal text of an integer at the end of `digits`; returns its start.
    /// Digit by digit: a row's integers are short, and the loop's few instructions stay in the
    /// cache where a table's would not.
    [[gnu::always_inline]] static const char* integerDigits(int64_t value,
                                                            char (&digits)[kDigits]) {
        char* start = digits + kDigits;
        uint64_t rest = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        do {
            *--start = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (value < 0)
            *--start = '-';
        return start;
    }
    /// Replaces `out` by the bytes, which lie outside it. A record made again takes values of
    /// at most the lengths it held as a rule: those are copied over the old text, which is cut
    /// to their length, without assign's general case.
    [[gnu::always_inline]] static void replaceText(std::string& out, const char* bytes,
                                                   size_t length) {
        if (length <= out.size()) [[likely]] {
            std::memcpy(out.data(), bytes, length);
            out.erase(length);
        } else {
            longerText(out, bytes, length);
        }
    }
    /// replaceText for a text longer than the one it replaces, out of line.
    static void longerText(std::string& out, const char* bytes, size_t length);

    /// Strict decimal integers: an optional minus sign and digits only, in range.
    static bool parseInteger(std::string_view text, int64_t low, int64_t high, int64_t& out);

private:
    template <class T> static T _load(const unsigned char* at) {
        T value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    /// text() for the columns of kind Other, at the value's place in the buffer.
    static void _otherText(const Column& column, const unsigned char* at, std::string& out,
                           CFbAttachment& attachment, CFbTransaction& transaction);

    Firebird::IMessageMetadata* _metadata = nullptr;
    std::vector<Column> _columns;
    std::vector<unsigned char> _buffer;
};

} // namespace qel::host
