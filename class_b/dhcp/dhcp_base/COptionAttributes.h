// class_b/dhcp/dhcp_base/COptionAttributes.h
#pragma once
#include "class_a/standard/CStringMap.h"
#include "class_b/dhcp/dhcp_base/CElementAttributes.h"
#include "class_b/dhcp/dhcp_base/CFixedOffsetStorage.h"
#include "class_b/dhcp/dhcp_base/COptionType.h"
#include "class_b/dhcp/dhcp_base/CTagPath.h"
#include "class_b/dhcp/dhcp_base/CUserDefinable.h"
#include "class_b/dhcp/dhcp_base/CVendorID.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace qel {

/// One option definition: everything known about an option apart from its value. Read from and
/// written as a definition record (key=value lines).
class COptionAttributes {
public:
    /// The tag of a definition that names no option: the blank one, the "Unknown" one and one
    /// with an empty path.
    static constexpr uint32_t kUnknownTag = 0xFFFFFFFFu;
    /// The tag of every option store's definition ("Option Store").
    static constexpr uint32_t kStoreTag = 0xFFFFFFFEu;

    COptionAttributes();
    explicit COptionAttributes(const CTagPath& tagPath);
    COptionAttributes(const COptionAttributes& other);
    COptionAttributes& operator=(const COptionAttributes& other);
    virtual ~COptionAttributes();

    virtual void setTagPath(const CTagPath& path) { _tagPath = path; }
    virtual const CTagPath& tagPath() const { return _tagPath; }
    virtual CTagPath& tagPath() { return _tagPath; }
    virtual void setType(const COptionType& type) { _type.type() = type.type(); }
    virtual COptionType& type() { return _type; }
    virtual const COptionType& type() const { return _type; }
    virtual void setName(const std::string& name) { _name = name; }
    virtual const std::string& name() const { return _name; }
    virtual void setOptionClass(const std::string& value) { _class = value; }
    virtual const std::string& optionClass() const { return _class; }
    virtual void setDescription(const std::string& value) { _description = value; }
    virtual const std::string& description() const { return _description; }
    virtual void setDefaultValue(const std::string& value) { _defaultValue = value; }
    virtual const std::string& defaultValue() const { return _defaultValue; }
    virtual void setMaxInstances(uint32_t count) { _maxInstances = count; }
    virtual uint32_t maxInstances() const { return _maxInstances; }
    virtual void setUserDefinable(const CUserDefinable& state) { _userDefinable = state; }
    virtual CUserDefinable& userDefinable() { return _userDefinable; }
    virtual const CUserDefinable& userDefinable() const { return _userDefinable; }
    virtual void setInputTypeEncodingValue(int32_t value) { _inputType = value; }
    virtual int32_t inputTypeEncodingValue() const { return _inputType; }
    virtual void setOutputTypeEncodingValue(int32_t value) { _outputType = value; }
    virtual int32_t outputTypeEncodingValue() const { return _outputType; }
    virtual void setVendorID(const CVendorID& id) { _vendorID = id; }
    virtual CVendorID vendorID() const { return _vendorID; }
    virtual void setVendorOro(bool value) { _vendorOro = value; }
    virtual bool vendorOro() const { return _vendorOro; }
    virtual void setContextVendorID(const std::string& value) { _contextVendorID = value; }
    virtual const std::string& contextVendorID() const { return _contextVendorID; }
    virtual CElementAttributes& elementAttributes() { return _elements; }
    virtual const CElementAttributes& elementAttributes() const { return _elements; }
    virtual void setFixedOffsets(const CFixedOffsetStorage& offsets) { _fixedOffsets = offsets; }
    virtual CFixedOffsetStorage& fixedOffsets() { return _fixedOffsets; }
    virtual const CFixedOffsetStorage& fixedOffsets() const { return _fixedOffsets; }
    /// Sets the definition from a record text ("\n" between pairs, keys case-sensitive).
    virtual void string(const std::string& text);
    /// The record text: fourteen definition keys, then the element attributes' ten lines.
    virtual std::string string() const;

    /// Sets every field from a definition record; "tagpath", "type" and "name" are required.
    void _set(const qel::CStringMap& record);
    /// The option's tag: the last element of the tag path (kUnknownTag for an empty path).
    uint32_t tag() const { return _tagPath.empty() ? kUnknownTag : _tagPath.back(); }
    /// The type code (type().type() without the virtual call).
    int32_t typeCode() const { return _type.type(); }

    /// What writes ask of a definition for each option, read through the accessors. With
    /// `unchanging` (a shared definition, see COption::sharesDefinition) it is read once and kept
    /// in one word; any other definition is asked each time, as it may change between writes.
    [[gnu::always_inline]] uint32_t lenPrefixWidth(bool unchanging) const {
        return unchanging ? static_cast<uint32_t>(_summary() >> 32)
                          : elementAttributes().lenPrefixWidth();
    }
    /// Whether the option's header has a type field (an output type encoding value).
    [[gnu::always_inline]] bool writesTypeField(bool unchanging) const {
        return unchanging ? (_summary() & kSummaryTypeField) != 0
                          : outputTypeEncodingValue() != -1;
    }
    bool arrayed(bool unchanging) const {
        return unchanging ? (_summary() & kSummaryArrayed) != 0 : elementAttributes().arrayed();
    }
    /// Neither a length prefix nor a type field: the value follows the option's tag and length.
    [[gnu::always_inline]] bool plainLayout(bool unchanging) const {
        if (!unchanging)
            return elementAttributes().lenPrefixWidth() == 0 && outputTypeEncodingValue() == -1;
        // A word not made yet is no plain one: made at once, then tested.
        const uint64_t word = _summaryWord.word.load(std::memory_order_relaxed);
        const uint64_t plain = kSummaryMade;
        return (word & kSummaryPlainBits) == plain ||
               ((word == 0) && (_makeSummary() & kSummaryPlainBits) == plain);
    }

    /// plainLayout(true) and !writesTypeField(true) as far as the kept word is made: false
    /// while it is not, which they would make (for writes that make no call).
    [[gnu::always_inline]] bool madePlain() const {
        return (_summaryWord.word.load(std::memory_order_relaxed) & kSummaryPlainBits) ==
               kSummaryMade;
    }
    [[gnu::always_inline]] bool madeWithoutTypeField() const {
        return (_summaryWord.word.load(std::memory_order_relaxed) &
                (kSummaryMade | kSummaryTypeField)) == kSummaryMade;
    }

private:
    /// The kept word: made, type field and arrayed (low bits), the length prefix width (high 32
    /// bits); 0 while not made. Owned, never copied.
    static constexpr uint64_t kSummaryMade = 1, kSummaryTypeField = 2, kSummaryArrayed = 4;
    /// The bits plainLayout tests: made, type field and prefix width.
    static constexpr uint64_t kSummaryPlainBits = 0xFFFFFFFF00000003u;
    struct SummaryWord {
        mutable std::atomic<uint64_t> word{0};
        SummaryWord() = default;
        SummaryWord(const SummaryWord&) {}
        SummaryWord& operator=(const SummaryWord&) {
            forget();
            return *this;
        }
        void forget() const { word.store(0, std::memory_order_relaxed); }
    };
    /// Every thread that makes the word makes the same one: relaxed loads and stores suffice.
    [[gnu::always_inline]] uint64_t _summary() const {
        const uint64_t word = _summaryWord.word.load(std::memory_order_relaxed);
        return word != 0 ? word : _makeSummary();
    }
    uint64_t _makeSummary() const;
    SummaryWord _summaryWord;

    CTagPath _tagPath{0xFFFFFFFFu};
    CUserDefinable _userDefinable{CUserDefinable::DISALLOWED};
    std::string _name;
    std::string _class;
    std::string _description;
    std::string _defaultValue;
    COptionType _type{COptionType::UNKNOWN};
    uint32_t _maxInstances = 1;
    int32_t _inputType = -1;
    int32_t _outputType = -1;
    CVendorID _vendorID{0};
    bool _vendorOro = false;
    std::string _contextVendorID;
    CElementAttributes _elements;
    CFixedOffsetStorage _fixedOffsets;
};

} // namespace qel
