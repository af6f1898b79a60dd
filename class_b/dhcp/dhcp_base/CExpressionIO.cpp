// class_b/dhcp/dhcp_base/CExpressionIO.cpp
#include "class_b/dhcp/dhcp_base/CExpressionIO.h"

#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/CMultiVariant.h"
#include "class_a/standard/qel_text_escape.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/COptionLookup.h"
#include "class_b/dhcp/dhcp_base/COptionText.h"

namespace qel {

CExpressionIO::~CExpressionIO() = default;

const uint8_t* CExpressionIO::fullInput(const uint8_t*, uint32_t, int32_t&, Values&, COption&,
                                        COptionInputContext&) {
    _throwText("CExpressionIO::fullInput", qel::CMessage("Illegal operation."),
               qel::CMessage("Cannot define an expression option from TLD format."));
}

const uint8_t* CExpressionIO::valueInput(const uint8_t*, uint32_t, Values&, COption&,
                                         COptionInputContext&) {
    _throwText("CExpressionIO::valueInput", qel::CMessage("Illegal operation."),
               qel::CMessage("Cannot define an expression option from raw binary format."));
}

void CExpressionIO::coerceType(int32_t type, qel::CVariant& value) const {
    int32_t target;
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
        target = CVariantType::INTEGER;
        break;
    case 6:
    case 13:
    case 17:
        target = CVariantType::STRING;
        break;
    case 7:
        target = CVariantType::IPADDRESS;
        break;
    case 8:
        target = CVariantType::BOOLEAN;
        break;
    case 9:
        target = CVariantType::TIME;
        break;
    case 10:
        target = CVariantType::HEXSTORE;
        if (value.type().value() == CVariantType::STRING)
            value = qel::CVariant(CVariantType(CVariantType::UNKNOWN), value.string());
        break;
    case 18:
        target = CVariantType::ENDPOINT;
        break;
    default:
        qel::throwException(QEL_SITE, _className(), "CExpressionIO::coerceType",
                            qel::CMessage("Cannot coerce data type."),
                            qel::CMessage("Cannot convert from data type <%1> to <%2>.")
                                << value.type().string() << COptionType::typeName(type),
                            qel::CException::Warning, this);
    }
    value.convertTo(CVariantType(target), qel::CVariantSubType(0));
}

uint8_t* CExpressionIO::valueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                    COption& option, COptionOutputContext& context) {
    context.setEmptyValue(true);
    CIDHCPFamilyProvider* provider = this->context()->familyProvider();
    for (qel::CExpression& expression : values) {
        const qel::CMultiVariant results(*expression);
        for (const qel::CVariant& result : results) {
            if (result.type().value() == CVariantType::UNKNOWN)
                continue;
            int32_t type = COptionType::UNKNOWN;
            qel::CVariant value(result);
            try {
                type = provider->optionLookup()
                           ->locate(option.definition().tagPath(), option.definition().vendorID(),
                                    true)
                           ->type()
                           .type();
                coerceType(type, value);
            } catch (qel::CException&) {
                _throwText("CExpressionIO::valueOutput",
                           qel::CMessage("Cannot evaluate expression '%1' for option %2.")
                               << expression.text() << option.fullTagPath().string(),
                           qel::CMessage("Cannot coerce value '%1' to type '%2'.")
                               << result.string() << COptionType::typeName(type));
            }
            COptionPtr temporary = provider->optionFactory()->create(
                static_cast<int32_t>(option.tag()), option.definition().vendorID(),
                value, option.parent());
            if (!temporary.isValid())
                continue;
            uint8_t* next = temporary->valueOutput(out, capacity, context);
            capacity -= static_cast<uint32_t>(next - out);
            out = next;
            context.setEmptyValue(false);
        }
    }
    return out;
}

uint32_t CExpressionIO::valueSize(const Values& values, const COption&) const {
    return values.empty() ? 0 : 1;
}

std::string CExpressionIO::valueText(const Values& values, const COption&, bool json) const {
    std::string text;
    for (const qel::CExpression& expression : values) {
        if (!text.empty())
            text += ", ";
        text += json ? '"' + qel_text::escapeControlChars(expression.text()) + '"'
                     : expression.text();
    }
    return text;
}

bool CExpressionIO::set(const std::string& text, Values& values, COption& option,
                        COptionInputContext& context, bool json) {
    const std::string source = json ? COptionText::unescape(text) : text;
    // Records, replicated text and JSON carry values, never code to run.
    if (!context.configuration() && COptionText::isBracketed(source))
        _throwText("CExpressionIO::set",
                   qel::CMessage("Cannot set expression '%1' for option %2.")
                       << source << option.fullTagPath().string(),
                   qel::CMessage("Expressions are accepted from configuration input only."));
    CExpEvalPtr evaluator = this->context()->familyProvider()->expressionEvaluator();
    values.emplace_back(evaluator.get(), source);
    option.attributes().type().type() = COptionType::EXPRESSION;
    return true;
}

} // namespace qel
