// class_b/dhcp/dhcp_base/CVendorIDResolver.cpp
#include "class_b/dhcp/dhcp_base/CVendorIDResolver.h"

#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/CExpression.h"
#include "class_a/standard/qel_text.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionInputContext.h"
#include "class_b/dhcp/dhcp_base/COptionText.h"
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/CVendorLookup.h"

#include <cctype>

namespace qel {

CVendorIDResolver::~CVendorIDResolver() = default;

const CVendorID& CVendorIDResolver::push(const COption& container,
                                         COptionInputContext& context) {
    if (container.definition().contextVendorID().empty())
        return context.repeatVendorID();
    CVendorIDResolver resolver(&container, context.option());
    // A read or a text keeps what the reserved enterprise 0 holds, as it keeps the contents of
    // an enterprise without definitions.
    resolver._keepsReserved = true;
    return context.pushVendorID(resolver.find(context.vendorID()));
}

CVendorID CVendorIDResolver::find(const CVendorID& current) {
    if (_container == nullptr)
        return current;
    const std::string text = _container->definition().contextVendorID();
    if (text.empty())
        return current;
    CVendorID result;
    if (_isTagpath(text, result, current) || _isExpression(text, result) ||
        _isNumber(text, result))
        return result;
    QEL_THROW(qel::CException, "CVendorIDResolver::find",
              qel::CMessage("Cannot switch vendor id contexts."),
              qel::CMessage("Failed to decipher context vendor id '%1'.") << text);
}

bool CVendorIDResolver::_isTagpath(const std::string& text, CVendorID& result,
                                   const CVendorID& current) {
    if (text.size() < 2 || text.front() != '<' || text.back() != '>')
        return false;
    std::string list = text;
    qel_text::trimLeftAny(list, " <");
    qel_text::trimRightAny(list, " >");
    const CTagPath containerPath = _container->fullTagPath();
    std::string rest = list;
    std::string token;
    while (qel_text::token(rest, ',', token)) {
        const CTagPath path(token);
        if (path.empty()) {
            result = current;
            return true;
        }
        const COption* scope = nullptr;
        CTagPath searchPath;
        for (const COption* c = _container; c != nullptr; c = c->parent()) {
            const CTagPath base = c->fullTagPath();
            if (path.isChildOf(base)) {
                scope = c;
                searchPath = path.relativePath(base);
                break;
            }
        }
        if (scope == nullptr) {
            const CDHCPContext* context = _container->context();
            if (context != nullptr && context->family() == 6)
                QEL_THROW(qel::CException, "CVendorIDResolver::_isTagpath",
                          qel::CMessage("Cannot resolve vendor id for options contained in %1.")
                              << containerPath.string(),
                          qel::CMessage("Resolver option %1 does not exist in this container.")
                              << path.string());
            scope = _root;
            searchPath = path;
        }
        if (scope == nullptr)
            continue;
        COptionPtr found;
        if (scope->findInstance(searchPath, found, -1, COptionType::UNKNOWN) != -1) {
            result = _resolveVendorIDOption(found);
            return true;
        }
    }
    QEL_THROW(qel::CException, "CVendorIDResolver::_isTagpath",
              qel::CMessage("Cannot resolve vendor id for options contained in %1.")
                  << containerPath.string(),
              qel::CMessage("Resolver option %1 does not exist in this container.") << list);
}

bool CVendorIDResolver::_isExpression(const std::string& text, CVendorID& result) {
    if (!COptionText::isBracketed(text))
        return false;
    CExpEvalPtr evaluator = _container->context()->familyProvider()->expressionEvaluator();
    qel::CExpression expression(evaluator.get(), text);
    qel::CMultiVariant& values = *expression;
    if (values.empty())
        QEL_THROW(qel::CException, "CVendorIDResolver::_isExpression",
                  qel::CMessage("Cannot switch vendor id contexts."),
                  qel::CMessage("Failed to decipher context vendor id '%1'.") << text);
    result = CVendorID(static_cast<int32_t>(static_cast<uint32_t>(values.begin()->integer())));
    return true;
}

bool CVendorIDResolver::_isNumber(const std::string& text, CVendorID& result) {
    const char* p = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    // The C library's unsigned-long reading with the base from the prefix, clamped to 32 bits.
    unsigned base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2]))) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    uint64_t value = 0;
    for (;; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        unsigned digit = std::isdigit(c) ? c - '0'
                         : std::isalpha(c) ? static_cast<unsigned>(std::tolower(c) - 'a' + 10)
                                           : 99;
        if (digit >= base)
            break;
        value = value * base + digit;
        if (value > 0xFFFFFFFFu)
            value = 0xFFFFFFFFu;
    }
    if (value == 0) {
        if (text != "0")
            return false;
        result = CVendorID(0);
        return true;
    }
    result = CVendorID(static_cast<int32_t>(static_cast<uint32_t>(value)));
    return true;
}

CVendorID CVendorIDResolver::_resolveVendorIDOption(COptionPtr option) {
    const int32_t type = option->definition().typeCode();
    switch (type) {
    case COptionType::UINT16:
    case COptionType::UINT32:
    case COptionType::UINT64:
    case COptionType::UINT128: {
        const uint32_t number = CValueTypeConverter::asUInt(option, 0);
        if (number == 0 && !_keepsReserved)
            QEL_THROW(qel::CException, "CVendorIDResolver::_resolveVendorIDOption",
                      qel::CMessage("Cannot resolve vendors-specific options from vendor id "
                                    "contained in option '%1'.")
                          << option->fullTagPath().string(),
                      qel::CMessage("Reserved enterprise identifier '0' is not a valid vendor id."));
        return CVendorID(static_cast<int32_t>(number));
    }
    case COptionType::STRING:
    case COptionType::EXPRESSION: {
        const std::string name = CValueTypeConverter::asString(option, 0);
        CVendorLookupPtr vendors = option->context()->familyProvider()->vendorLookup();
        const CVendorID id = vendors->locate(name)->vendorId();
        return CVendorID(id.empty() ? 0 : id[0]);
    }
    default:
        // The published error catalogue gives this method text.
        QEL_THROW(qel::CException, "CVendorIDResolver::_resolveVendorID",
                  qel::CMessage("Cannot resolve vendor id."),
                  qel::CMessage("Resolver option is an unrecognized data type."));
    }
}

} // namespace qel
