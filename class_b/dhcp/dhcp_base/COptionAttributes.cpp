// class_b/dhcp/dhcp_base/COptionAttributes.cpp
#include "class_b/dhcp/dhcp_base/COptionAttributes.h"

#include "class_a/standard/CException.h"

namespace qel {

// The member initialisers supply the defaults: tag path {4294967295}, unknown type, one instance
// and -1 for both encoding values. User definition starts as disallowed here, while a record that
// omits "user_definable" yields "allowed".
COptionAttributes::COptionAttributes() = default;

COptionAttributes::COptionAttributes(const CTagPath& tagPath) : _tagPath(tagPath) {}

// Copies every field except the kept summary word: SummaryWord's copy constructor starts at 0, so
// the copy makes its own when first asked.
COptionAttributes::COptionAttributes(const COptionAttributes& other) = default;

// Written out field by field, so a member added to the class must be added here too; the defaulted
// copy constructor picks it up by itself.
COptionAttributes& COptionAttributes::operator=(const COptionAttributes& other) {
    if (&other == this)
        return *this;
    _tagPath = other._tagPath;
    _userDefinable = other._userDefinable;
    _name = other._name;
    _class = other._class;
    _description = other._description;
    _defaultValue = other._defaultValue;
    _type = other._type;
    _maxInstances = other._maxInstances;
    _inputType = other._inputType;
    _outputType = other._outputType;
    _vendorID = other._vendorID;
    _vendorOro = other._vendorOro;
    _contextVendorID = other._contextVendorID;
    _elements = other._elements;
    _fixedOffsets = other._fixedOffsets;
    // The word was made from the replaced output type and element attributes; kept, it would go on
    // reporting the old layout.
    _summaryWord.forget();
    return *this;
}

COptionAttributes::~COptionAttributes() = default;

void COptionAttributes::string(const std::string& text) {
    const qel::CStringMap record(text, "\n");
    _set(record);
}

// Fields are stored as they are read, with no rollback: when a later key throws, the earlier ones
// already hold the new values.
void COptionAttributes::_set(const qel::CStringMap& record) {
    _summaryWord.forget();
    // Offsets are parsed further down only when the record has some, so without this a record
    // lacking them would keep the previous ones.
    fixedOffsets().clear();
    if (!record.exists("tagpath"))
        QEL_THROW(qel::CException, "COptionAttributes::_set",
                  qel::CMessage("Invalid option attribute data."),
                  qel::CMessage("An option type definition must include a 'tagpath' setting."));
    // Set before the other fields because the error messages that follow name the option by this
    // path.
    setTagPath(CTagPath(record.get("tagpath")));
    if (!record.exists("type"))
        QEL_THROW(qel::CException, "COptionAttributes::_set",
                  qel::CMessage("Invalid data for option %1.") << tagPath().string(),
                  qel::CMessage("An option type definition must include a 'type' setting."));
    COptionType type;
    type.string(record.get("type"));
    setType(type);
    // The published error catalogue gives this method text.
    if (!record.exists("name"))
        QEL_THROW(qel::CException, "COptionAttributesImpl::_set",
                  qel::CMessage("Invalid data for option %1.") << tagPath().string(),
                  qel::CMessage("An option type definition must include a 'name' setting."));
    setName(record.get("name"));
    // An error from here on is rethrown with the option's tag path in its message.
    try {
        setMaxInstances(record.strictULongOr("max_instances", 1));
        setOptionClass(record.getOr("class", std::string()));
        setDescription(record.getOr("description", std::string()));
        setDefaultValue(record.getOr("default_value", std::string()));
        CUserDefinable state;
        state.string(record.getOr("user_definable", "allowed"));
        setUserDefinable(state);
        setVendorID(CVendorID(record.getOr("vendor_id", CVendorID::standard.string())));
        setVendorOro(record.getBool("vendor_oro"));
        setContextVendorID(record.getOr("context_vendor_id", std::string()));
        // -1 stands for no encoding value; for the output side, writesTypeField then reports no
        // type field.
        setInputTypeEncodingValue(record.strictLongOr("input_type_encoding_value", -1));
        setOutputTypeEncodingValue(record.strictLongOr("output_type_encoding_value", -1));
        const std::string offsets = record.getOr("fixed_offsets", std::string());
        if (!offsets.empty())
            fixedOffsets().string(offsets);
        // The element attributes read their settings from the same record, so they get all of it,
        // turned back into text.
        elementAttributes().string(record.string());
    } catch (qel::CException& e) {
        // The copy keeps the caught exception's other details and replaces the message. It leaves
        // as a plain CException even if a derived type was caught.
        qel::CException rewrapped(e);
        rewrapped.setMessage(qel::CMessage("Invalid data for option %1.") << tagPath().string());
        throw rewrapped;
    }
}

uint64_t COptionAttributes::_makeSummary() const {
    const CElementAttributes& elements = elementAttributes();
    // The made bit keeps the word non-zero even when nothing else is set. Prefix width 2 with an
    // output type and no array gives 0x0000000200000003; width 0, no output type and an array
    // gives 5, which plainLayout still accepts because it ignores the array bit.
    uint64_t word = kSummaryMade | uint64_t{elements.lenPrefixWidth()} << 32;
    if (outputTypeEncodingValue() != -1)
        word |= kSummaryTypeField;
    if (elements.arrayed())
        word |= kSummaryArrayed;
    _summaryWord.word.store(word, std::memory_order_relaxed);
    return word;
}

// The keys must match those _set reads. Each is written even at its default, such as max_instances
// 1.
std::string COptionAttributes::string() const {
    qel::CStringMap map;
    map.set("tagpath", tagPath().string());
    map.set("name", name());
    map.set("class", optionClass());
    map.set("description", description());
    map.set("type", type().string());
    map.set("user_definable", userDefinable().string());
    map.setULong("max_instances", maxInstances());
    map.set("vendor_id", vendorID().string());
    map.setBool("vendor_oro", vendorOro());
    map.set("context_vendor_id", contextVendorID());
    map.set("default_value", defaultValue());
    map.setLong("input_type_encoding_value", inputTypeEncodingValue());
    map.setLong("output_type_encoding_value", outputTypeEncodingValue());
    map.set("fixed_offsets", fixedOffsets().string());
    return map.string() + elementAttributes().string();
}

} // namespace qel
