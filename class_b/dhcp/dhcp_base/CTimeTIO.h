// class_b/dhcp/dhcp_base/CTimeTIO.h
#pragma once
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/dhcp_base/CValueIO.h"

namespace qel {

/// The converter of times and durations: 4 bytes big-endian of unsigned seconds, where
/// FF FF FF FF is the infinite value -1 in memory and "infinite" in text. It never reads a type
/// field.
class CTimeTIO final : public CValueIO<qel::CTimeT> {
public:
    explicit CTimeTIO(CDHCPContext* context) : CValueIO(context) {}
    ~CTimeTIO() override;

    const uint8_t* valueInput(const uint8_t* data, uint32_t length, Values& values,
                              COption& option, COptionInputContext& context) override;
    uint8_t* valueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                         COptionOutputContext& context) override {
        return _sizedValueOutput(out, capacity, values, option, context, "CTimeTIO::valueOutput");
    }
    uint32_t valueSize(const Values& values, const COption&) const override {
        return static_cast<uint32_t>(values.size() * 4);
    }
    std::string valueText(const Values& values, const COption& option, bool json) const override;
    /// "infinite", or a whole number from -1 to 4294967295 (4294967295 is infinite too).
    bool set(const std::string& text, Values& values, COption& option,
             COptionInputContext& context, bool json) override;

protected:
    bool _readsTypeField() const override { return false; }
    // In line, so that an option class writes its times without a call; the refusal is out of
    // line.
    uint8_t* _fittedValueOutput(uint8_t* out, uint32_t, Values& values, COption& option,
                                COptionOutputContext&) override {
        for (const qel::CTimeT& value : values)
            if (value.value() < -1 || value.value() > 0xFFFFFFFFll)
                _refuseTime(value, option, out);
        for (const qel::CTimeT& value : values)
            out = put32bitToPtr(out, static_cast<uint32_t>(value.value()), 4);
        return out;
    }

private:
    /// "Time value N does not fit in 32 bits." for the option.
    [[noreturn]] void _refuseTime(const qel::CTimeT& value, const COption& option,
                                  uint8_t* out) const;
};

} // namespace qel
