// host/dhcp/COptionSpecReader.cpp
#include "host/dhcp/COptionSpecReader.h"

namespace qel::host {

COptionSpecReader::COptionSpecReader(CMasterController* controller)
    : CSpecFileReader(controller, "*.specfile") {
    addCommentChar('#');
}

COptionSpecReader::~COptionSpecReader() = default;

void COptionSpecReader::_processRecord(const std::string& record, uint32_t) {
    COptionAttributesPtr definition(new COptionAttributes());
    definition->string(record);
    _definitions[COptionLookupHelper(definition->tagPath(), definition->vendorID())] = definition;
}

} // namespace qel::host
