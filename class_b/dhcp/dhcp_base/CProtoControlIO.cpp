// class_b/dhcp/dhcp_base/CProtoControlIO.cpp
#include "class_b/dhcp/dhcp_base/CProtoControlIO.h"

#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.h"
#include "class_b/dhcp/dhcp_base/COptionText.h"

namespace qel {

CProtoControlIO::~CProtoControlIO() = default;

const uint8_t* CProtoControlIO::fullInput(const uint8_t* data, uint32_t available, int32_t& tag,
                                          Values&, COption& option, COptionInputContext&) {
    uint32_t readTagValue = 0, left = 0;
    const uint8_t* p = readTag(readTagValue, left, data, available, option.parent());
    tag = static_cast<int32_t>(readTagValue);
    // Without a length prefix the tag is the whole option, and the next one starts right behind
    // it.
    if (option.definition().elementAttributes().lenPrefixWidth() == 0)
        return p;
    // The length is read from where the tag ended, with the byte count readTag left over. With a
    // one-byte tag, a one-byte length field and a length of 2, the returned pointer is 4 bytes
    // past the start. Those 2 value bytes are skipped and not stored, and fullOutput later writes
    // a length of 0.
    uint32_t length = 0;
    p = readLen(length, left, p, left, option.parent());
    // A declared value belongs to the option even though a control option keeps none of it.
    return p + length;
}

const uint8_t* CProtoControlIO::valueInput(const uint8_t* data, uint32_t, Values&, COption&,
                                           COptionInputContext&) {
    // Consumes nothing, whatever length is passed.
    return data;
}

uint8_t* CProtoControlIO::valueOutput(uint8_t* out, uint32_t, Values&, COption&,
                                      COptionOutputContext&) {
    return out;
}

// Must agree with valueOutput, which returns its pointer unmoved, and with the zero length that
// fullOutput writes.
uint32_t CProtoControlIO::valueSize(const Values&, const COption&) const { return 0; }

std::string CProtoControlIO::valueText(const Values&, const COption&, bool) const {
    // The empty text is also what set accepts, so a control option's text can be read back.
    return std::string();
}

bool CProtoControlIO::set(const std::string& text, Values&, COption& option, COptionInputContext&,
                          bool) {
    // Blanks, line feeds and tabs alone count as empty. The message still shows the text as given,
    // untrimmed. On success the values are left as they are.
    if (!COptionText::trim(text).empty())
        _throwText("CProtoControlIO::set",
                   qel::CMessage("Cannot set value '%1' for control option %2.")
                       << text << option.fullTagPath().string(),
                   qel::CMessage("Control options cannot be assigned a value."));
    return true;
}

} // namespace qel
