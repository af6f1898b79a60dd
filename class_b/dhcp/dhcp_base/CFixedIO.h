// class_b/dhcp/dhcp_base/CFixedIO.h
#pragma once
#include "class_b/dhcp/dhcp_base/CEncodedIO.h"
#include "class_b/dhcp/dhcp_base/CFixedOffsetStorage.h"
#include "class_b/dhcp/dhcp_base/CTypedValueIO.h"

namespace qel {

// The value operations of CTypedValueIO<COptionPtr>, defined in CFixedIO.cpp.
template <>
const uint8_t* CTypedValueIO<COptionPtr>::valueInput(const uint8_t* data, uint32_t length,
                                                     Values& values, COption& option,
                                                     COptionInputContext& context);
template <>
uint8_t* CTypedValueIO<COptionPtr>::valueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                                COption& option, COptionOutputContext& context);
template <>
uint32_t CTypedValueIO<COptionPtr>::valueSize(const Values& values, const COption& option) const;
template <>
std::string CTypedValueIO<COptionPtr>::valueText(const Values& values, const COption& option,
                                                 bool json) const;
template <>
bool CTypedValueIO<COptionPtr>::set(const std::string& text, Values& values, COption& option,
                                    COptionInputContext& context, bool json);

/// The converter of fixed-offset options: a record (or, when arrayed, records) of fields at
/// the byte offsets of the definition's fixed-offset table, each field a child option without
/// a header. Text and JSON forms are those of containers.
class CFixedIO final : public CTypedValueIO<COptionPtr> {
public:
    explicit CFixedIO(CDHCPContext* context) : CTypedValueIO(context) {}
    ~CFixedIO() override;

    /// Header and record; a record whose fields are the first entries of a shared definition's
    /// table, in its order (as a read makes them), is written in one pass over the fields. In
    /// line, so that the option's own write is one call before the record's.
    [[gnu::always_inline]] uint8_t* fullOutput(uint8_t* out, uint32_t capacity, int32_t tag,
                                               Values& values, COption& option,
                                               COptionOutputContext& context) override {
        uint8_t* end = nullptr;
        if (_wordRecordOutput(out, capacity, tag, values, option, context, end) ||
            _inOrderOutput(out, capacity, tag, values, option, context, end))
            return end;
        return _generalOutput(out, capacity, tag, values, option, context);
    }

protected:
    bool _readsTypeField() const override { return false; }
    uint8_t* _fittedValueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                COption& option, COptionOutputContext& context) override;

private:
    /// The most fields of a record that _inOrderOutput writes.
    static constexpr size_t kInOrderFields = 8;
    /// The write through the definition's table, for any definition.
    uint8_t* _tableOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                          COptionOutputContext& context);
    /// The same write through the flat form of a table that never changes, of at most 64
    /// entries; time and 32-bit fields are written in line where their own write would not
    /// refuse them.
    uint8_t* _flatOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                         COptionOutputContext& context,
                         const std::vector<CFixedOffsetStorage::FlatEntry>& entries);
    /// The write of fullOutput for fields in the table's order: false, with nothing written,
    /// for any other record.
    bool _inOrderOutput(uint8_t* out, uint32_t capacity, int32_t tag, Values& values,
                        COption& option, COptionOutputContext& context, uint8_t*& end);
    /// The general fullOutput, apart from the ways above.
    uint8_t* _generalOutput(uint8_t* out, uint32_t capacity, int32_t tag, Values& values,
                            COption& option, COptionOutputContext& context);
    /// The same for the usual record of a DHCPv6 header (IA_NA, IA_PD): 32-bit numbers and
    /// times of one value each in 4-byte entries and containers that write nothing, of one DHCP
    /// context the filter writes whole, that fits the room; false, with nothing written, for any
    /// other, which _inOrderOutput writes or refuses.
    bool _wordRecordOutput(uint8_t* out, uint32_t capacity, int32_t tag, Values& values,
                           COption& option, COptionOutputContext& context, uint8_t*& end);
    /// _wordRecordOutput for a table of that shape (see CFixedOffsetStorage::Flat), past the
    /// checks of the option and the filter, within `left` bytes after the header.
    [[gnu::always_inline]] bool _wordsThenOpenOutput(
        uint8_t* out, int64_t left, int32_t tag, Values& values, const COption& option,
        const COptionOutputContext& context, const CFixedOffsetStorage::FlatEntry* table,
        size_t entries, uint8_t*& end);
    /// "No fixed offset for this option is defined." for the field.
    [[noreturn]] void _noOffset(const COption& field, uint8_t* out) const;
};

} // namespace qel
