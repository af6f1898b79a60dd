// class_b/dhcp/dhcp_base/CFixedOffsetStorage.h
#pragma once
#include "class_a/standard/CObject.h"
#include "class_b/dhcp/dhcp_base/CFixedRawOffset.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qel {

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

    /// One entry as the flat form holds it.
    struct FlatEntry {
        uint32_t tag;
        int32_t offset;
        int32_t length;
    };
    /// The entries in tag order as one array, and whether they have the shape of the usual
    /// DHCPv6 record (IA_NA, IA_PD): 4-byte entries at offsets 0, 4, 8 ... and one entry of no
    /// length right after them (the sub-options), the last.
    struct Flat : std::vector<FlatEntry> {
        bool wordsThenOpen = false;
    };
    /// The flat form, made on the first call and kept: only for a table that no longer changes
    /// (that of a shared definition), as later changes are not seen. Safe from several threads
    /// at once; a copy of the table starts without it.
    const Flat& flat() const {
        const Flat* made = _flat.made.load(std::memory_order_acquire);
        return made != nullptr ? *made : _makeFlat();
    }

private:
    /// The kept flat form: owned, never copied.
    struct FlatCache {
        mutable std::atomic<const Flat*> made{nullptr};
        FlatCache() = default;
        FlatCache(const FlatCache&) {}
        FlatCache& operator=(const FlatCache&) {
            delete made.exchange(nullptr);
            return *this;
        }
        ~FlatCache() { delete made.load(); }
    };
    const Flat& _makeFlat() const;
    FlatCache _flat;
};

} // namespace qel
