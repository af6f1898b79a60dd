// host/dhcp/COptionSpecReader.cpp
#include "host/dhcp/COptionSpecReader.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/qel_text.h"

#include <charconv>
#include <vector>

namespace qel::host {

namespace {

/// A tag as the files write it: decimal, "0" or without a leading zero, a "-" before a
/// header field's; nothing else in the field. The value in the path's unsigned form.
bool readTag(std::string text, int64_t& value) {
    qel_text::trimLeftAny(text, " \t");
    qel_text::trimRightAny(text, " \t");
    const bool negative = !text.empty() && text.front() == '-';
    const std::string digits = negative ? text.substr(1) : text;
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0'))
        return false;
    uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc() || end != digits.data() + digits.size())
        return false;
    if (negative ? magnitude > (uint64_t{1} << 31) || magnitude == 0 : magnitude > UINT32_MAX)
        return false;
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

} // namespace

COptionSpecReader::COptionSpecReader(CMasterController* controller, uint32_t maxCode)
    : CSpecFileReader(controller, "*.specfile"), _maxCode(maxCode) {
    addCommentChar('#');
}

COptionSpecReader::~COptionSpecReader() = default;

void COptionSpecReader::_processRecord(const std::string& record, uint32_t line) {
    const CStringMap fields(record, "\n");
    if (fields.exists("tagpath")) {
        const std::string path = fields.get("tagpath");
        std::vector<std::string> tags;
        qel_text::split(path, tags, '/');
        for (size_t i = 0; i < tags.size(); ++i) {
            int64_t tag = 0;
            if (!readTag(tags[i], tag))
                QEL_THROW(CException, "COptionSpecReader::_processRecord",
                          CMessage("Invalid option definition."),
                          CMessage("Tag '%1' of tag path '%2' is not a decimal number of 32 "
                                   "bits.")
                              << tags[i] << path);
            if (i == 0 && tag > static_cast<int64_t>(_maxCode))
                QEL_THROW(CException, "COptionSpecReader::_processRecord",
                          CMessage("Invalid option definition."),
                          CMessage("Option code %1 of tag path '%2' is larger than %3, the "
                                   "family's largest.")
                              << static_cast<uint64_t>(tag) << path << _maxCode);
        }
    }
    COptionAttributesPtr definition(new COptionAttributes());
    definition->string(record);
    const COptionLookupHelper key(definition->tagPath(), definition->vendorID());
    if (const auto first = _lines.find(key); first != _lines.end())
        QEL_THROW(CException, "COptionSpecReader::_processRecord",
                  CMessage("Invalid option definition."),
                  CMessage("Tag path '%1' of vendor '%2' is defined twice: first at line %3.")
                      << definition->tagPath().string() << definition->vendorID().string()
                      << first->second);
    _lines.emplace(key, line);
    _definitions[key] = definition;
}

} // namespace qel::host
