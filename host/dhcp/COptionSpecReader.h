// host/dhcp/COptionSpecReader.h
#pragma once
#include "class_a/extended/CSpecFileReader.h"
#include "class_b/dhcp/dhcp_base/COptionLookup.h"

#include <cstdint>
#include <map>

namespace qel {
class CMasterController;
} // namespace qel

namespace qel::host {

/// Reads an option definition file: after the header, one definition record per block of
/// key=value lines; lines that begin with "#" are comments. Each tag of a tag path is a
/// decimal number (a negative one names a header field) without a leading zero or trailing
/// text, within 32 bits; an option code (the path's first tag) is at most the family's largest;
/// a tag path defined twice for the same vendor id is refused.
class COptionSpecReader : public CSpecFileReader {
public:
    /// The largest option code of the family: 255 for DHCPv4, 65535 for DHCPv6.
    explicit COptionSpecReader(CMasterController* controller, uint32_t maxCode = UINT32_MAX);
    ~COptionSpecReader() override;

    const COptionLookup::Definitions& definitions() const { return _definitions; }

protected:
    void _processRecord(const std::string& record, uint32_t line) override;

private:
    uint32_t _maxCode;
    COptionLookup::Definitions _definitions;
    /// Where each definition was read.
    std::map<COptionLookupHelper, uint32_t> _lines;
};

} // namespace qel::host
