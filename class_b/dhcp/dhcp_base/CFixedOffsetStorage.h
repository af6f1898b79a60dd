// class_b/dhcp/dhcp_base/CFixedOffsetStorage.h
#pragma once
#include "class_a/standard/CObject.h"
#include "class_b/dhcp/dhcp_base/CFixedRawOffset.h"

#include <cstdint>
#include <map>
#include <string>

/// The fixed-offset table of a definition: one entry per field, in ascending tag order (tags
/// compared unsigned). Text form: each entry in double quotes, joined by ",".
class CFixedOffsetStorage : public std::map<uint32_t, CFixedRawOffset>, public qel::CObject {
public:
    CFixedOffsetStorage() = default;
    CFixedOffsetStorage(const CFixedOffsetStorage&) = default;
    CFixedOffsetStorage& operator=(const CFixedOffsetStorage&) = default;
    ~CFixedOffsetStorage() override;

    /// Replaces the table by the entries of a list split at commas outside double quotes; a
    /// later entry with the same tag wins.
    void string(const std::string& text) override;
    std::string string() const override;
};
