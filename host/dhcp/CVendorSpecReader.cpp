// host/dhcp/CVendorSpecReader.cpp
#include "host/dhcp/CVendorSpecReader.h"

#include "class_a/standard/CException.h"

namespace qel::host {

CVendorSpecReader::CVendorSpecReader(CMasterController* controller)
    : CSpecFileReader(controller, "*.specfile") {
    addCommentChar('#');
}

CVendorSpecReader::~CVendorSpecReader() = default;

void CVendorSpecReader::_processRecord(const std::string& record, uint32_t) {
    CVendorAttributesPtr definition(new CVendorAttributes());
    definition->string(record);
    if (definition->vendorClass().empty())
        QEL_THROW(CException, "CVendorSpecReader::_processRecord",
                  CMessage("Cannot read vendor definition '%1'.") << definition->vendorName(),
                  CMessage("A vendor definition must include a 'vendor_class' setting."));
    _definitions[definition->vendorClass()] = definition;
}

} // namespace qel::host
