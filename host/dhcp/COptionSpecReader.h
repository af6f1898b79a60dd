// host/dhcp/COptionSpecReader.h
#pragma once
#include "class_a/extended/CSpecFileReader.h"
#include "class_b/dhcp/dhcp_base/COptionLookup.h"

class CMasterController;

namespace qel::host {

/// Reads an option definition file: after the header, one definition record per block of
/// key=value lines; lines that begin with "#" are comments. A record that appears again for
/// the same tag path and vendor id replaces the earlier one.
class COptionSpecReader : public CSpecFileReader {
public:
    explicit COptionSpecReader(CMasterController* controller);
    ~COptionSpecReader() override;

    const COptionLookup::Definitions& definitions() const { return _definitions; }

protected:
    void _processRecord(const std::string& record, uint32_t line) override;

private:
    COptionLookup::Definitions _definitions;
};

} // namespace qel::host
