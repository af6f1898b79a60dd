// class_b/dhcp/dhcp_base/CExpressionIO.h
#pragma once
#include "class_a/exp_eval/CExpression.h"
#include "class_a/standard/CVariant.h"
#include "class_b/dhcp/dhcp_base/CValueIO.h"

namespace qel {

/// The converter of expression options: the expressions are evaluated on every write and each
/// result, coerced to the type of the option's definition, is written as the option's value.
/// Expression options come only from text or JSON, never from the wire.
class CExpressionIO final : public CValueIO<qel::CExpression> {
public:
    explicit CExpressionIO(CDHCPContext* context) : CValueIO(context) {}
    ~CExpressionIO() override;

    /// Always fails.
    const uint8_t* fullInput(const uint8_t* data, uint32_t available, int32_t& tag,
                             Values& values, COption& option,
                             COptionInputContext& context) override;
    /// Always fails.
    const uint8_t* valueInput(const uint8_t* data, uint32_t length, Values& values,
                              COption& option, COptionInputContext& context) override;
    uint8_t* valueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                         COptionOutputContext& context) override;
    /// 1 with at least one expression, else 0.
    uint32_t valueSize(const Values& values, const COption& option) const override;
    std::string valueText(const Values& values, const COption& option, bool json) const override;
    /// Adds one expression of the whole text; the option becomes of type expression. A
    /// bracketed text (an expression to run) is accepted from configuration input only.
    bool set(const std::string& text, Values& values, COption& option,
             COptionInputContext& context, bool json) override;

protected:
    /// Withdrawn when no result was written.
    bool _withdrawn(const uint8_t*, const uint8_t*,
                    const COptionOutputContext& context) const override {
        return context.emptyValue();
    }

public:
    /// Converts the variant in place to the variant type of an option type code.
    void coerceType(int32_t type, qel::CVariant& value) const;
};

} // namespace qel
