// class_b/dhcp/dhcp_base/CAbstractIO.h
#pragma once
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/CPktIOException.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace qel {

class CDHCPContext;
class CIDHCPProtocolFamily;
class COptionOutputContext;

/// Base of every option value converter: holds the DHCP context and reads and writes the
/// option header (tag, length and an optional type field) in the widths of the protocol family
/// or of the enclosing sub-option container, splitting values too long for one length field.
/// Every reader is bounded by the bytes it is given.
class CAbstractIO {
public:
    /// Whether the converter has usualFullOutput: the write of its usual options without a call,
    /// which CStorageOption tries first.
    static constexpr bool kUsualOutput = false;

    explicit CAbstractIO(CDHCPContext* context) : _context(context), _family(nullptr) {}
    CAbstractIO(const CAbstractIO&) = default;
    CAbstractIO& operator=(const CAbstractIO&) = default;
    virtual ~CAbstractIO();

    void setContext(CDHCPContext* context) {
        if (context == _context)
            return;
        _context = context;
        _family = nullptr;
        _addressSize = kUnasked;
        _widthsAsked = false;
        _familyForm = kHeaderOther;
    }
    CDHCPContext* context() const { return _context; }

    /// Widths of the header fields of an option whose parent is given: the parent's sub-option
    /// widths when it is a sub-option container and they are not 0, else the family's.
    uint32_t tagWidth(const COption* parent) const;
    uint32_t lengthWidth(const COption* parent) const;
    uint32_t typeWidth(const COption* parent) const;

    /// The header field widths of one option: tag, length, and type (0 when it has no type
    /// field).
    struct Widths {
        uint32_t tag = 0, length = 0, type = 0;
        uint32_t header() const { return tag + length + type; }
    };
    /// The widths of the option's header, as tagWidth, lengthWidth and typeWidth give them.
    [[gnu::always_inline]] Widths headerWidths(const COption& option) const {
        const COption* parent = option.parent();
        if (parent != nullptr && parent->definition().typeCode() == COptionType::SUBENCODED)
            return _subHeaderWidths(option);
        Widths widths = _familyWidths();
        if (!option.definition().writesTypeField(option.sharesDefinition()))
            widths.type = 0;
        return widths;
    }

    /// Writes the low `width` bytes of the value, most significant first; widths above 4 throw.
    [[gnu::always_inline]] static uint8_t* put32bitToPtr(uint8_t* position, uint32_t value,
                                                         uint32_t width) {
        switch (width) {
        case 0:
            return position;
        case 1:
            position[0] = static_cast<uint8_t>(value);
            return position + 1;
        case 2:
            position[0] = static_cast<uint8_t>(value >> 8);
            position[1] = static_cast<uint8_t>(value);
            return position + 2;
        case 3:
            position[0] = static_cast<uint8_t>(value >> 16);
            position[1] = static_cast<uint8_t>(value >> 8);
            position[2] = static_cast<uint8_t>(value);
            return position + 3;
        case 4:
            position[0] = static_cast<uint8_t>(value >> 24);
            position[1] = static_cast<uint8_t>(value >> 16);
            position[2] = static_cast<uint8_t>(value >> 8);
            position[3] = static_cast<uint8_t>(value);
            return position + 4;
        default:
            return _putWide(position, value, width);
        }
    }
    /// Moves `length` bytes at start `shift` bytes towards the end when `room` allows it.
    static bool makeRoom(uint8_t* start, uint32_t length, uint32_t shift, uint32_t room);
    /// Reads 1, 2 or 4 bytes big-endian; any other width throws.
    static uint32_t get32bitFromPtr(const uint8_t* position, uint32_t width) {
        switch (width) {
        case 1:
            return position[0];
        case 2:
            return static_cast<uint32_t>(position[0]) << 8 | position[1];
        case 4:
            return static_cast<uint32_t>(position[0]) << 24 |
                   static_cast<uint32_t>(position[1]) << 16 |
                   static_cast<uint32_t>(position[2]) << 8 | position[3];
        default:
            _unsupportedWidth(width);
        }
    }
    /// The largest length one instance declares in a length field of `width` bytes.
    static uint64_t maxLength(uint32_t width) {
        if (width == 0 || width >= 4)
            return 0xFFFFFFFFu;
        return (uint64_t{1} << (8 * width)) - 2;
    }

    /// Writes tag, a zero length and the type field; nothing for no option or a value size of 0.
    uint8_t* startTLTHeader(uint32_t tag, uint32_t& room, uint32_t valueSize, uint8_t* position,
                            uint32_t capacity, const COption* option);
    /// The same for an option and a value size of at least 1, with its header widths.
    [[gnu::always_inline]] uint8_t* startTLTHeader(uint32_t tag, uint32_t& room, uint32_t valueSize,
                                                   uint8_t* position, uint32_t capacity,
                                                   const COption& option,
                                                   const Widths& widths) const {
        const uint64_t header = widths.header();
        if (header + valueSize > capacity)
            _headerTooLarge(option, header + valueSize - capacity, position);
        uint8_t* p = put32bitToPtr(position, tag, widths.tag);
        p = put32bitToPtr(p, 0, widths.length);
        if (widths.type != 0)
            p = put32bitToPtr(p,
                              static_cast<uint32_t>(option.definition().outputTypeEncodingValue()),
                              widths.type);
        room = capacity - static_cast<uint32_t>(header);
        return p;
    }
    /// Fills in the length, splitting a longer value into further instances of the same tag.
    uint8_t* finishTLTHeader(uint8_t* start, uint32_t total, uint32_t free, const COption* option,
                             COptionOutputContext& context);
    /// The same for a header of the widths given (those of headerWidths).
    uint8_t* finishTLTHeader(uint8_t* start, uint32_t total, uint32_t free, const COption& option,
                             const Widths& widths);
    /// Reads a tag field of the width tagWidth(parent) gives.
    const uint8_t* readTag(uint32_t& tag, uint32_t& left, const uint8_t* position,
                           uint32_t available, const COption* parent) {
        return readTag(tag, left, position, available, tagWidth(parent));
    }
    /// The same for a tag field of `width` bytes (a width of 0 cannot be read).
    const uint8_t* readTag(uint32_t& tag, uint32_t& left, const uint8_t* position,
                           uint32_t available, uint32_t width) const {
        if (available < width || width == 0)
            _noHeaderField("CAbstractIO::readTag", "Cannot read option tag.", position);
        tag = get32bitFromPtr(position, width);
        left = available - width;
        return position + width;
    }
    /// Reads a length field of the width lengthWidth(parent) gives. The length read always fits
    /// in the bytes left after the field.
    const uint8_t* readLen(uint32_t& length, uint32_t& left, const uint8_t* position,
                           uint32_t available, const COption* parent) {
        return readLen(length, left, position, available, lengthWidth(parent), parent);
    }
    /// The same for a length field of `width` bytes (a width of 0 cannot be read) of a child of
    /// `parent`.
    const uint8_t* readLen(uint32_t& length, uint32_t& left, const uint8_t* position,
                           uint32_t available, uint32_t width, const COption* parent) const {
        if (available < width || width == 0)
            _noHeaderField("CAbstractIO::readLen", "Cannot read option length.", position);
        const uint32_t value = get32bitFromPtr(position, width);
        const uint32_t after = available - width;
        if (value > after)
            _lengthTooLarge(parent, position, after);
        length = value;
        left = after;
        return position + width;
    }
    /// readTag without a throw: where it would throw, false with its failure in `failure`, and
    /// the position and the bytes left unchanged.
    bool tryReadTag(uint32_t& tag, uint32_t& left, const uint8_t*& position, uint32_t available,
                    uint32_t width, std::unique_ptr<CPktIOException>& failure) const {
        if (available < width || width == 0) {
            _keepNoHeaderField(failure, "CAbstractIO::readTag", "Cannot read option tag.",
                               position);
            return false;
        }
        position = readTag(tag, left, position, available, width);
        return true;
    }
    /// readLen the same way.
    bool tryReadLen(uint32_t& length, uint32_t& left, const uint8_t*& position, uint32_t available,
                    uint32_t width, const COption* parent,
                    std::unique_ptr<CPktIOException>& failure) const {
        if (available < width || width == 0) {
            _keepNoHeaderField(failure, "CAbstractIO::readLen", "Cannot read option length.",
                               position);
            return false;
        }
        const uint32_t after = available - width;
        if (get32bitFromPtr(position, width) > after) {
            _keepLengthTooLarge(failure, parent, position, after);
            return false;
        }
        position = readLen(length, left, position, available, width, parent);
        return true;
    }
    /// Reads nothing when the option has no input type value.
    const uint8_t* readType(uint32_t& type, uint32_t& left, const uint8_t* position,
                            uint32_t available, const COption* option);

protected:
    /// Reads a length prefix of `width` bytes and the element after it, both within [position,
    /// end); `element` is set to the element's bytes. Overruns throw "Payload length out of
    /// bounds." for the option.
    const uint8_t* _readPrefixed(const uint8_t* position, const uint8_t* end, uint32_t width,
                                 const uint8_t*& element, uint32_t& size, const COption& option,
                                 const char* method) const;
    /// Throws unless an element of `size` bytes fits a length prefix of `width` bytes.
    void _checkPrefix(uint64_t size, uint32_t width, const COption& option, const char* method,
                      uint8_t* position) const;
    // The refusals are cold: the code that calls them leaves the readers' usual paths.
    [[noreturn, gnu::cold]] void _tooShort(const COption& option, const char* method,
                                           const uint8_t* position, uint32_t length) const;
    /// Throws unless a value of `length` bytes holds whole elements of `width` bytes, and only
    /// one for an option that is no array.
    void _checkElements(const COption& option, uint32_t width, uint32_t length, const char* method,
                        const uint8_t* position) const {
        if (length < width || length % width != 0)
            _tooShort(option, method, position, length);
        if (length != width && !option.definition().elementAttributes().arrayed())
            _notAnArray(option, method, position, length);
    }
    [[noreturn, gnu::cold]] void _notAnArray(const COption& option, const char* method,
                                             const uint8_t* position, uint32_t length) const;
    /// "The output buffer is too small by N bytes." for the option's header and value.
    [[noreturn]] void _headerTooLarge(const COption& option, uint64_t excess,
                                      uint8_t* position) const;
    [[noreturn]] void _outputTooSmall(const COption& option, const char* method,
                                      uint8_t* position) const;

    /// The converter's run-time class name, as its exceptions carry it.
    std::string _className() const;
    [[noreturn, gnu::cold]] void _throwPktIO(const char* method, const qel::CMessage& message,
                                             const qel::CMessage& reason,
                                             const uint8_t* position, uint32_t length) const;
    /// The failure _throwPktIO throws, made without a throw.
    CPktIOException _pktIOFailure(const char* method, const qel::CMessage& message,
                                  const qel::CMessage& reason, const uint8_t* position,
                                  uint32_t length) const;
    /// A text failure: a plain CException.
    [[noreturn, gnu::cold]] void _throwText(const char* method, const qel::CMessage& message,
                                            const qel::CMessage& reason) const;

    /// The context's family object, asked of the context once (it stays while the context does).
    CIDHCPProtocolFamily* _familyObject() const {
        return _family != nullptr ? _family : _askFamily();
    }
    /// The size of the family's addresses, asked once as the family object is.
    uint32_t _familyAddressSize() const {
        return _addressSize != kUnasked ? _addressSize : _askAddressSize();
    }
    /// The family's header widths (type included), asked once as the family object is.
    const Widths& _familyWidths() const { return _widthsAsked ? _widths : _askWidths(); }
    /// Writes the family's tag and length fields (no type field) for a value of `size` bytes
    /// that fits behind them in `capacity` and in one length field; null, with nothing written,
    /// for a value that does not, and for a family header of no width or with a field wider than
    /// 4 bytes.
    [[gnu::always_inline]] uint8_t* _putFamilyHeader(uint8_t* out, uint32_t capacity, uint32_t tag,
                                                     uint64_t size) const {
        // The usual forms imply their bytes and longest value; any other form, and widths not
        // asked yet, take the general way.
        if (_familyForm == kHeaderOther)
            return _putOtherFamilyHeader(out, capacity, tag, size);
        return _putUsualFamilyHeader(out, capacity, tag, size);
    }
    /// _putFamilyHeader for the usual forms alone, without a call: null also for any other.
    [[gnu::always_inline]] uint8_t* _putUsualFamilyHeader(uint8_t* out, uint32_t capacity,
                                                          uint32_t tag, uint64_t size) const {
        switch (_familyForm) {
        case kHeader22: {
            if (size > 0xFFFE || size + 4 > capacity)
                return nullptr;
            // One store of the four bytes, most significant first.
            uint32_t word = (tag & 0xFFFFu) << 16 | static_cast<uint32_t>(size);
            if constexpr (std::endian::native == std::endian::little)
                word = __builtin_bswap32(word);
            std::memcpy(out, &word, 4);
            return out + 4;
        }
        case kHeader11:
            if (size > 0xFE || size + 2 > capacity)
                return nullptr;
            out[0] = static_cast<uint8_t>(tag);
            out[1] = static_cast<uint8_t>(size);
            return out + 2;
        default:
            return nullptr;
        }
    }

private:
    static constexpr uint32_t kUnasked = UINT32_MAX;
    CDHCPContext* _context;
    mutable CIDHCPProtocolFamily* _family;
    mutable uint32_t _addressSize = kUnasked;
    mutable Widths _widths;
    mutable bool _widthsAsked = false;
    /// What _putFamilyHeader needs of the widths, set as they are asked: the form of the tag and
    /// length fields, their bytes, and the longest value they hold (0 for a header that is never
    /// written in place).
    static constexpr uint8_t kHeaderOther = 0, kHeader11 = 1, kHeader22 = 2;
    mutable uint8_t _familyForm = kHeaderOther;
    mutable uint32_t _familyHeader = 0;
    mutable uint64_t _familyMaxLength = 0;
    CIDHCPProtocolFamily* _askFamily() const;
    uint32_t _askAddressSize() const;
    const Widths& _askWidths() const;
    /// _putFamilyHeader for a header of another form, or of widths not asked yet.
    uint8_t* _putOtherFamilyHeader(uint8_t* out, uint32_t capacity, uint32_t tag,
                                   uint64_t size) const;
    /// headerWidths of a child of a sub-option container.
    Widths _subHeaderWidths(const COption& option) const;
    static uint8_t* _putWide(uint8_t* position, uint32_t value, uint32_t width);
    [[noreturn, gnu::cold]] static void _unsupportedWidth(uint32_t width);
    /// "Malformed buffer (no terminator found)." for a header field that is not there.
    [[noreturn, gnu::cold]] void _noHeaderField(const char* method, const char* message,
                                                const uint8_t* position) const;
    /// "The 'length' field value is too large." for a child of `parent` (or a top option).
    [[noreturn, gnu::cold]] void _lengthTooLarge(const COption* parent, const uint8_t* position,
                                                 uint32_t after) const;
    /// The failures the two throw.
    CPktIOException _noHeaderFieldFailure(const char* method, const char* message,
                                          const uint8_t* position) const;
    CPktIOException _lengthTooLargeFailure(const COption* parent, const uint8_t* position,
                                           uint32_t after) const;
    /// The same failures kept in `failure`, out of line: the header reads stay small.
    [[gnu::cold]] void _keepNoHeaderField(std::unique_ptr<CPktIOException>& failure,
                                          const char* method, const char* message,
                                          const uint8_t* position) const;
    [[gnu::cold]] void _keepLengthTooLarge(std::unique_ptr<CPktIOException>& failure,
                                           const COption* parent, const uint8_t* position,
                                           uint32_t after) const;
};

} // namespace qel
