// class_b/dhcp/dhcp_base/CValueIO.h
#pragma once
#include "class_b/dhcp/dhcp_base/CAbstractIO.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionInputContext.h"
#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"
#include "class_b/dhcp/dhcp_base/CPktIOException.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qel {

/// The converter interface for options whose values are of type T, with the common shape of
/// reading and writing a whole option: header, then the value.
template <class T> class CValueIO : public CAbstractIO {
public:
    using Values = std::vector<T>;
    using Widths = CAbstractIO::Widths;

    explicit CValueIO(CDHCPContext* context) : CAbstractIO(context) {}
    ~CValueIO() override = default;

    /// Tag, length, the type field where the definition has one, then the value.
    virtual const uint8_t* fullInput(const uint8_t* data, uint32_t available, int32_t& tag,
                                     Values& values, COption& option,
                                     COptionInputContext& context);
    /// Appends the values of a value whose extent is known.
    virtual const uint8_t* valueInput(const uint8_t* data, uint32_t length, Values& values,
                                      COption& option, COptionInputContext& context) = 0;
    /// Header and value; an empty value writes nothing.
    virtual uint8_t* fullOutput(uint8_t* out, uint32_t capacity, int32_t tag, Values& values,
                                COption& option, COptionOutputContext& context);
    virtual uint8_t* valueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                 COption& option, COptionOutputContext& context) = 0;
    virtual uint32_t valueSize(const Values& values, const COption& option) const = 0;
    /// The text form (json false) or the JSON form (json true) of the values.
    virtual std::string valueText(const Values& values, const COption& option,
                                  bool json) const = 0;
    /// Appends the values of a text.
    virtual bool set(const std::string& text, Values& values, COption& option,
                     COptionInputContext& context, bool json) = 0;

protected:
    /// Whether fullInput reads the definition's type field.
    virtual bool _readsTypeField() const { return true; }
    /// Whether fullOutput withdraws the option after its value was written from `value` to
    /// `end` (nothing of it stays on the wire).
    virtual bool _withdrawn(const uint8_t*, const uint8_t*, const COptionOutputContext&) const {
        return false;
    }
    /// valueOutput for a value whose size fullOutput has already fitted into the capacity; a
    /// converter whose size is costly to compute writes without computing it again.
    virtual uint8_t* _fittedValueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                        COption& option, COptionOutputContext& context) {
        return valueOutput(out, capacity, values, option, context);
    }
    /// valueOutput of a converter that writes in _fittedValueOutput: the value size checked
    /// against the capacity first, refused for the method named.
    uint8_t* _sizedValueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                               COptionOutputContext& context, const char* method) {
        if (capacity < valueSize(values, option))
            this->_outputTooSmall(option, method, out);
        return _fittedValueOutput(out, capacity, values, option, context);
    }
    /// fullOutput of a value that cannot fail and writes exactly `size` bytes (1 or more;
    /// `write` puts them after the header): the family's header without a type field, whose
    /// length is known before the value. Null, with nothing written, for an option that takes
    /// the general way: a type field, the widths of a sub-option container, a header of no or
    /// of unusual width, no room, or a value to split.
    /// With `plainChecked` the caller has found the definition's layout plain (see
    /// COptionAttributes::plainLayout).
    template <bool plainChecked = false, class Write>
    [[gnu::always_inline]] uint8_t* _exactOutput(uint8_t* out, uint32_t capacity, int32_t tag,
                                                 uint64_t size, const COption& option,
                                                 Write write) const {
        const COption* parent = option.parent();
        if ((parent != nullptr && parent->definition().typeCode() == COptionType::SUBENCODED) ||
            (!plainChecked && option.definition().writesTypeField(option.sharesDefinition())))
            return nullptr;
        uint8_t* p = this->_putFamilyHeader(out, capacity, static_cast<uint32_t>(tag), size);
        return p != nullptr ? write(p) : nullptr;
    }
    /// _exactOutput's header for an option of a shared definition known to have no type field,
    /// outside a sub-option container, in the family's usual form, where it fits: without a
    /// call, for the converters' usual writes; null for anything else. With `plainChecked` the
    /// caller has found the definition shared and its layout plain (see madePlain).
    template <bool plainChecked = false>
    [[gnu::always_inline]] uint8_t* _usualHeader(uint8_t* out, uint32_t capacity, int32_t tag,
                                                 uint64_t size, const COption& option) const {
        const COption* parent = option.parent();
        if ((parent != nullptr && parent->definition().typeCode() == COptionType::SUBENCODED) ||
            (!plainChecked &&
             (!option.sharesDefinition() || !option.definition().madeWithoutTypeField())))
            return nullptr;
        return this->_putUsualFamilyHeader(out, capacity, static_cast<uint32_t>(tag), size);
    }
    /// Whether a value of no bytes (an empty string or byte sequence, as read) is written as
    /// an option of length 0 rather than left out, so that what reads writes back.
    virtual bool _writesEmpty() const { return false; }
    /// The header of an option of no value bytes (the type field, when there is one, alone).
    uint8_t* _emptyOutput(uint8_t* out, uint32_t capacity, int32_t tag, const COption& option) {
        const Widths widths = this->headerWidths(option);
        uint32_t room = 0;
        uint8_t* const p = this->startTLTHeader(static_cast<uint32_t>(tag), room, 0, out, capacity,
                                                option, widths);
        if (widths.length != 0)
            CAbstractIO::put32bitToPtr(out + widths.tag, widths.type, widths.length);
        return p;
    }
    /// Whether fullOutput writes a value that is not empty without asking its size first (the
    /// size is then an estimate that writing checks as it goes).
    virtual bool _writesInOnePass() const { return false; }
    /// After a failed one-pass write: when the size estimate would have refused the write
    /// before it began, the bytes written are cleared again and that refusal is thrown.
    template <class Check>
    static void _refuseAsEstimated(uint8_t* out, uint32_t capacity, Check& check) {
        try {
            check();
        } catch (...) {
            std::memset(out, 0, capacity);
            throw;
        }
    }
};

template <class T>
const uint8_t* CValueIO<T>::fullInput(const uint8_t* data, uint32_t available, int32_t& tag,
                                      Values& values, COption& option,
                                      COptionInputContext& context) {
    uint32_t readTagValue = 0, left = 0, length = 0;
    const uint8_t* p = readTag(readTagValue, left, data, available, option.parent());
    tag = static_cast<int32_t>(readTagValue);
    p = readLen(length, left, p, left, option.parent());
    uint32_t valueLength = length;
    if (_readsTypeField() && option.definition().inputTypeEncodingValue() != -1) {
        uint32_t type = 0, typeLeft = 0;
        const uint8_t* after = readType(type, typeLeft, p, length, &option);
        valueLength = length - static_cast<uint32_t>(after - p);
        p = after;
    }
    try {
        return valueInput(p, valueLength, values, option, context);
    } catch (CPktIOException& e) {
        e.setPosition(data);
        e.setLength(length);
        throw;
    }
}

// In line, so that an option class, whose converter's type is exact, calls the converter's
// parts without virtual dispatch.
template <class T>
[[gnu::always_inline]] inline uint8_t*
CValueIO<T>::fullOutput(uint8_t* out, uint32_t capacity, int32_t tag, Values& values,
                        COption& option, COptionOutputContext& context) {
    // A one-pass converter's size is only known once it is written: the header's length is
    // filled in afterwards, and the estimate is asked only to report a failed write as the
    // check before writing would have reported it.
    const bool onePass = _writesInOnePass();
    const uint32_t size = onePass ? (values.empty() ? 0 : 1) : valueSize(values, option);
    if (size == 0)
        return values.empty() || !_writesEmpty() ? out : _emptyOutput(out, capacity, tag, option);
    const Widths widths = this->headerWidths(option);
    auto checkEstimate = [&] {
        const uint64_t needed = uint64_t{widths.header()} + valueSize(values, option);
        if (needed > capacity)
            this->_headerTooLarge(option, needed - capacity, out);
    };
    if (onePass && uint64_t{widths.header()} + size > capacity)
        checkEstimate();
    uint32_t room = 0;
    uint8_t* const p = this->startTLTHeader(static_cast<uint32_t>(tag), room, size, out, capacity,
                                            option, widths);
    if (p == out)
        return out; // a header of no width: nothing is written
    uint8_t* end;
    try {
        end = _fittedValueOutput(p, room, values, option, context);
    } catch (CPktIOException& e) {
        if (onePass)
            _refuseAsEstimated(out, capacity, checkEstimate);
        e.setPosition(out);
        e.setLength(0);
        throw;
    } catch (qel::CException&) {
        if (onePass)
            _refuseAsEstimated(out, capacity, checkEstimate);
        throw;
    }
    if (_withdrawn(p, end, context))
        return out;
    const uint32_t written = static_cast<uint32_t>(end - out);
    const uint64_t length = uint64_t{written} - widths.tag - widths.length;
    if (length <= CAbstractIO::maxLength(widths.length)) {
        CAbstractIO::put32bitToPtr(out + widths.tag, static_cast<uint32_t>(length), widths.length);
        return end;
    }
    // Too long for one instance: split.
    return this->finishTLTHeader(out, written, capacity - written, option, widths);
}

} // namespace qel
