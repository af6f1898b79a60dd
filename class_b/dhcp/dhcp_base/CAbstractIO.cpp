// class_b/dhcp/dhcp_base/CAbstractIO.cpp
#include "class_b/dhcp/dhcp_base/CAbstractIO.h"

#include "class_a/standard/CIPAddress.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"
#include "class_b/dhcp/dhcp_base/CPktIOException.h"

#include <cstring>
#include <typeinfo>

namespace qel {

namespace {

const CElementAttributes* subContainer(const COption* parent) {
    if (parent == nullptr || parent->definition().typeCode() != COptionType::SUBENCODED)
        return nullptr;
    return &parent->definition().elementAttributes();
}

std::string pathText(const COption& option) { return option.fullTagPath().string(); }

} // namespace

CAbstractIO::~CAbstractIO() = default;

CIDHCPProtocolFamily* CAbstractIO::_askFamily() const {
    _family = _context->protocolFamilyObject();
    return _family;
}

uint32_t CAbstractIO::_askAddressSize() const {
    _addressSize = static_cast<uint32_t>(_familyObject()->defaultAddress().addr_len());
    return _addressSize;
}

const CAbstractIO::Widths& CAbstractIO::_askWidths() const {
    const CIDHCPProtocolFamily* family = _familyObject();
    _widths.tag = family->tagWidth();
    _widths.length = family->lengthWidth();
    _widths.type = family->typeWidth();
    _familyHeader = _widths.tag + _widths.length;
    const bool usable = _familyHeader != 0 && _widths.tag <= 4 && _widths.length <= 4;
    _familyMaxLength = usable ? maxLength(_widths.length) : 0;
    _familyForm = _widths.tag == 2 && _widths.length == 2   ? kHeader22
                  : _widths.tag == 1 && _widths.length == 1 ? kHeader11
                                                            : kHeaderOther;
    _widthsAsked = true;
    return _widths;
}

uint8_t* CAbstractIO::_putOtherFamilyHeader(uint8_t* out, uint32_t capacity, uint32_t tag,
                                            uint64_t size) const {
    if (!_widthsAsked) {
        _askWidths();
        if (_familyForm != kHeaderOther)
            return _putFamilyHeader(out, capacity, tag, size);
    }
    if (size > _familyMaxLength || size + _familyHeader > capacity)
        return nullptr;
    return put32bitToPtr(put32bitToPtr(out, tag, _widths.tag), static_cast<uint32_t>(size),
                         _widths.length);
}

uint32_t CAbstractIO::tagWidth(const COption* parent) const {
    if (const CElementAttributes* sub = subContainer(parent); sub && sub->subtagWidth() != 0)
        return sub->subtagWidth();
    return _familyWidths().tag;
}

uint32_t CAbstractIO::lengthWidth(const COption* parent) const {
    if (const CElementAttributes* sub = subContainer(parent); sub && sub->sublenWidth() != 0)
        return sub->sublenWidth();
    return _familyWidths().length;
}

uint32_t CAbstractIO::typeWidth(const COption* parent) const {
    if (const CElementAttributes* sub = subContainer(parent); sub && sub->subtypeWidth() != 0)
        return sub->subtypeWidth();
    return _familyWidths().type;
}

CAbstractIO::Widths CAbstractIO::_subHeaderWidths(const COption& option) const {
    const COption* parent = option.parent();
    Widths widths;
    widths.tag = tagWidth(parent);
    widths.length = lengthWidth(parent);
    widths.type =
        option.definition().writesTypeField(option.sharesDefinition()) ? typeWidth(parent) : 0;
    return widths;
}

uint8_t* CAbstractIO::_putWide(uint8_t* position, uint32_t value, uint32_t width) {
    // The published error catalogue gives this method text.
    if (width > 4)
        QEL_THROW_STATIC(qel::CException, "CAbstractIO::put32bitToPtr",
                         qel::CMessage("Cannot write wire-format option data."),
                         qel::CMessage("Data width %1 is not supported.") << width);
    for (uint32_t i = 0; i < width; ++i)
        position[i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
    return position + width;
}

bool CAbstractIO::makeRoom(uint8_t* start, uint32_t length, uint32_t shift, uint32_t room) {
    if (shift == 0)
        return true;
    if (shift > room)
        return false;
    std::memmove(start + shift, start, length);
    return true;
}

void CAbstractIO::_unsupportedWidth(uint32_t width) {
    // The published error catalogue gives this method text.
    QEL_THROW_STATIC(qel::CException, "CAbstractIO::get32bitFromPtr",
                     qel::CMessage("Cannot read wire-format option data."),
                     qel::CMessage("Data width %1 is not supported.") << width);
}

uint8_t* CAbstractIO::startTLTHeader(uint32_t tag, uint32_t& room, uint32_t valueSize,
                                     uint8_t* position, uint32_t capacity, const COption* option) {
    if (option == nullptr || valueSize == 0)
        return position;
    return startTLTHeader(tag, room, valueSize, position, capacity, *option,
                          headerWidths(*option));
}

void CAbstractIO::_headerTooLarge(const COption& option, uint64_t excess,
                                  uint8_t* position) const {
    _throwPktIO("CAbstractIO::startTLTHeader",
                qel::CMessage("Cannot write header for option %1.") << pathText(option),
                qel::CMessage("The output buffer is too small by %1 bytes.") << excess, position,
                0);
}

uint8_t* CAbstractIO::finishTLTHeader(uint8_t* start, uint32_t total, uint32_t free,
                                      const COption* option, COptionOutputContext&) {
    return finishTLTHeader(start, total, free, *option, headerWidths(*option));
}

uint8_t* CAbstractIO::finishTLTHeader(uint8_t* start, uint32_t total, uint32_t free,
                                      const COption& option, const Widths& widths) {
    const uint32_t T = widths.tag;
    const uint32_t W = widths.length;
    const uint32_t H = widths.header();
    const uint64_t M = maxLength(W);
    const uint32_t tag = option.tag();
    for (;;) {
        const uint64_t L = uint64_t{total} - T - W;
        if (L <= M) {
            put32bitToPtr(start + T, static_cast<uint32_t>(L), W);
            return start + T + W + L;
        }
        put32bitToPtr(start + T, static_cast<uint32_t>(M), W);
        const uint32_t rest = static_cast<uint32_t>(L - M);
        uint8_t* const next = start + T + W + M;
        if (!makeRoom(next, rest, H, free))
            _throwPktIO("CAbstractIO::finishTLTHeader",
                            qel::CMessage("Cannot split option %1.") << pathText(option),
                            qel::CMessage("The output buffer is too small."), start, 0);
        // The rest now lies behind room for one header; from `next` on there are the header,
        // the rest and what stays free.
        uint32_t room = 0;
        if (startTLTHeader(tag, room, rest, next, rest + free, &option) == next)
            _throwPktIO("CAbstractIO::finishTLTHeader",
                            qel::CMessage("Cannot split option %1.") << pathText(option),
                            qel::CMessage("Failed to write a secondary option header."), start, 0);
        start = next;
        total = H + rest;
        free -= H;
    }
}

void CAbstractIO::_noHeaderField(const char* method, const char* message,
                                 const uint8_t* position) const {
    throw _noHeaderFieldFailure(method, message, position);
}

CPktIOException CAbstractIO::_noHeaderFieldFailure(const char* method, const char* message,
                                                   const uint8_t* position) const {
    return _pktIOFailure(method, qel::CMessage(message),
                         qel::CMessage("Malformed buffer (no terminator found)."), position, 0);
}

void CAbstractIO::_keepNoHeaderField(std::unique_ptr<CPktIOException>& failure,
                                     const char* method, const char* message,
                                     const uint8_t* position) const {
    failure = std::make_unique<CPktIOException>(_noHeaderFieldFailure(method, message, position));
}

void CAbstractIO::_keepLengthTooLarge(std::unique_ptr<CPktIOException>& failure,
                                      const COption* parent, const uint8_t* position,
                                      uint32_t after) const {
    failure = std::make_unique<CPktIOException>(_lengthTooLargeFailure(parent, position, after));
}

void CAbstractIO::_lengthTooLarge(const COption* parent, const uint8_t* position,
                                  uint32_t after) const {
    throw _lengthTooLargeFailure(parent, position, after);
}

CPktIOException CAbstractIO::_lengthTooLargeFailure(const COption* parent,
                                                    const uint8_t* position,
                                                    uint32_t after) const {
    qel::CMessage message =
        parent != nullptr
            ? qel::CMessage("Failed to read the 'length' field for option %1.") << pathText(*parent)
            : qel::CMessage("Failed to read the 'length' field for this option.");
    return _pktIOFailure("CAbstractIO::readLen", message,
                         qel::CMessage("The 'length' field value is too large."), position, after);
}

const uint8_t* CAbstractIO::readType(uint32_t& type, uint32_t& left, const uint8_t* position,
                                     uint32_t available, const COption* option) {
    if (option == nullptr || option->definition().inputTypeEncodingValue() == -1)
        return position;
    const uint32_t width = typeWidth(option->parent());
    if (available < width)
        _throwPktIO("CAbstractIO::readType", qel::CMessage("Cannot read option type."),
                        qel::CMessage("Malformed buffer (no terminator found)."), position, 0);
    type = width == 0 ? 0 : get32bitFromPtr(position, width);
    left = available - width;
    return position + width;
}

const uint8_t* CAbstractIO::_readPrefixed(const uint8_t* position, const uint8_t* end,
                                          uint32_t width, const uint8_t*& element,
                                          uint32_t& size, const COption& option,
                                          const char* method) const {
    const uint64_t left = static_cast<uint64_t>(end - position);
    if (left < width || (size = get32bitFromPtr(position, width)) > left - width)
        _throwPktIO(method, qel::CMessage("Cannot decode option %1.") << pathText(option),
                    qel::CMessage("Payload length out of bounds."), position,
                    static_cast<uint32_t>(left));
    element = position + width;
    return element + size;
}

void CAbstractIO::_checkPrefix(uint64_t size, uint32_t width, const COption& option,
                               const char* method, uint8_t* position) const {
    if (width == 0 || width >= 4 || size < (uint64_t{1} << (8 * width)))
        return;
    _throwPktIO(method,
                qel::CMessage("Cannot output binary data for option %1.") << pathText(option),
                qel::CMessage("An element of %1 bytes does not fit a length prefix of %2 bytes.")
                    << size << width,
                position, 0);
}

void CAbstractIO::_tooShort(const COption& option, const char* method, const uint8_t* position,
                            uint32_t length) const {
    _throwPktIO(method, qel::CMessage("Cannot decode option %1.") << pathText(option),
                qel::CMessage("Buffer is too short to represent this option."), position, length);
}

void CAbstractIO::_notAnArray(const COption& option, const char* method, const uint8_t* position,
                              uint32_t length) const {
    _throwPktIO(method, qel::CMessage("Cannot decode option %1.") << pathText(option),
                qel::CMessage("A value of %1 bytes holds more than the one element of an option "
                              "that is no array.")
                    << length,
                position, length);
}

void CAbstractIO::_outputTooSmall(const COption& option, const char* method,
                                  uint8_t* position) const {
    _throwPktIO(method,
                qel::CMessage("Cannot output binary data for option %1.") << pathText(option),
                qel::CMessage("Output buffer is too small."), position, 0);
}

std::string CAbstractIO::_className() const { return qel::demangle(typeid(*this).name()); }

void CAbstractIO::_throwPktIO(const char* method, const qel::CMessage& message,
                              const qel::CMessage& reason, const uint8_t* position,
                              uint32_t length) const {
    throw _pktIOFailure(method, message, reason, position, length);
}

CPktIOException CAbstractIO::_pktIOFailure(const char* method, const qel::CMessage& message,
                                           const qel::CMessage& reason, const uint8_t* position,
                                           uint32_t length) const {
    return makePktIO(QEL_SITE, _className(), method, message, reason, this, position, length);
}

void CAbstractIO::_throwText(const char* method, const qel::CMessage& message,
                             const qel::CMessage& reason) const {
    qel::throwException(QEL_SITE, _className(), method, message, reason, qel::CException::Error,
                        this);
}

} // namespace qel
