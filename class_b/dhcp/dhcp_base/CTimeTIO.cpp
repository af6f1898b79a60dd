// class_b/dhcp/dhcp_base/CTimeTIO.cpp
#include "class_b/dhcp/dhcp_base/CTimeTIO.h"

#include "class_b/dhcp/dhcp_base/COptionText.h"

namespace qel {

CTimeTIO::~CTimeTIO() = default;

const uint8_t* CTimeTIO::valueInput(const uint8_t* data, uint32_t length, Values& values,
                                    COption& option, COptionInputContext&) {
    _checkElements(option, 4, length, "CTimeTIO::valueInput", data);
    for (uint32_t i = 0; i < length; i += 4) {
        const uint32_t seconds = get32bitFromPtr(data + i, 4);
        values.emplace_back(seconds == 0xFFFFFFFFu ? qel::CTimeT::infinite()
                                                   : static_cast<int64_t>(seconds));
    }
    return data + length;
}

void CTimeTIO::_refuseTime(const qel::CTimeT& value, const COption& option,
                           uint8_t* out) const {
    _throwPktIO("CTimeTIO::valueOutput",
                qel::CMessage("Cannot output binary data for option %1.")
                    << option.fullTagPath().string(),
                qel::CMessage("Time value %1 does not fit in 32 bits.")
                    << std::to_string(value.value()),
                out, 0);
}

std::string CTimeTIO::valueText(const Values& values, const COption&, bool json) const {
    std::string text;
    for (const qel::CTimeT& value : values) {
        if (!text.empty())
            text += ", ";
        const std::string item =
            value.value() == qel::CTimeT::infinite() ? "infinite" : std::to_string(value.value());
        text += json ? '"' + item + '"' : item;
    }
    return text;
}

bool CTimeTIO::set(const std::string& text, Values& values, COption& option,
                   COptionInputContext&, bool) {
    for (const std::string& field : COptionText::split(text, false)) {
        const std::string piece = COptionText::trim(COptionText::unescape(field));
        if (piece == "infinite") {
            values.emplace_back(qel::CTimeT::infinite());
            continue;
        }
        bool negative = false;
        uint64_t magnitude = 0;
        if (!COptionText::toInteger(piece, negative, magnitude) ||
            (negative && magnitude > 1) || magnitude > 0xFFFFFFFFull)
            _throwText("CTimeTIO::set",
                       qel::CMessage("Cannot set value '%1' for option %2.")
                           << piece << option.fullTagPath().string(),
                       qel::CMessage("Value '%1' is not a time of 32 bits.") << piece);
        const int64_t seconds = negative ? -static_cast<int64_t>(magnitude)
                                         : static_cast<int64_t>(magnitude);
        values.emplace_back(seconds == 0xFFFFFFFFll ? qel::CTimeT::infinite() : seconds);
    }
    return true;
}

} // namespace qel
