// host/dhcp/CVendorSpecReader.h
#pragma once
#include "class_a/extended/CSpecFileReader.h"
#include "class_b/dhcp/dhcp_base/CVendorLookup.h"

namespace qel {
class CMasterController;
} // namespace qel

namespace qel::host {

/// Reads a vendor file: one vendor record ("vendor_id", "vendor_name", "vendor_class",
/// "description") per block, filed under its vendor class, which may be a pattern. A record
/// without a vendor class is refused.
class CVendorSpecReader : public CSpecFileReader {
public:
    explicit CVendorSpecReader(CMasterController* controller);
    ~CVendorSpecReader() override;

    const CVendorLookup::Definitions& definitions() const { return _definitions; }

protected:
    void _processRecord(const std::string& record, uint32_t line) override;

private:
    CVendorLookup::Definitions _definitions;
};

} // namespace qel::host
