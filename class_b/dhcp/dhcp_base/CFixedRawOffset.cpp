// class_b/dhcp/dhcp_base/CFixedRawOffset.cpp
#include "class_b/dhcp/dhcp_base/CFixedRawOffset.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"

#include <cstdlib>

namespace qel {

CFixedRawOffset::~CFixedRawOffset() = default;

void CFixedRawOffset::string(const std::string& text) {
    std::string rest = text;
    qel_text::trimLeftAny(rest, " \"\\");
    qel_text::trimRightAny(rest, " \"\\");
    const char* const reasons[] = {"Cannot locate a 'tag' definition.",
                                   "Cannot locate an 'offset' definition.",
                                   "Cannot locate a 'length' definition."};
    int32_t* const fields[] = {&_tag, &_offset, &_length};
    for (int i = 0; i < 3; ++i) {
        std::string field;
        const size_t comma = rest.find(',');
        if (comma == std::string::npos) {
            field = rest;
            rest.clear();
        } else {
            field = rest.substr(0, comma);
            rest.erase(0, comma + 1);
        }
        if (field.empty())
            QEL_THROW(qel::CException, "CFixedRawOffset::string",
                      qel::CMessage("Format '%1' does not describe a valid fixed offset.") << text,
                      qel::CMessage(reasons[i]));
        *fields[i] = static_cast<int32_t>(std::atoi(field.c_str()));
    }
}

std::string CFixedRawOffset::string() const {
    return std::to_string(_tag) + "," + std::to_string(_offset) + "," + std::to_string(_length);
}

} // namespace qel
