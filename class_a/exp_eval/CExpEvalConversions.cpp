// class_a/exp_eval/CExpEvalConversions.cpp
// The conversion functions of CExpEval: IP, IP.MAP, IP.UNMAP, BOOL, INT, BYTES, STR, TEXT and
// UNKNOWN.
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/CFunctionArguments.h"

#include <cstring>
#include <string>

namespace qel {

namespace {

using T = CVariantType;

// One argument converted to the type, subtype 0; the conversion comes before the count check.
void convertOne(CMultiVariant& results, CMultiVariant& arguments, int type, const char* name,
                const char* method) {
    CFunctionArguments args(arguments, name, method);
    args.require();
    CVariant value = args.next();
    value.convertTo(CVariantType(type), CVariantSubType(0));
    args.pop();
    args.end();
    results.push_back(value);
}

void convertEach(CMultiVariant& results, CMultiVariant& arguments, int subtype,
                 const char* name, const char* method) {
    CFunctionArguments args(arguments, name, method);
    args.require();
    while (!args.empty()) {
        CVariant value = args.pop();
        value.convertTo(CVariantType(T::IPADDRESS), CVariantSubType(subtype));
        results.push_back(value);
    }
}

} // namespace

void CExpEval::_bool(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    convertOne(results, arguments, T::BOOLEAN, "BOOL", "CExpEval::_bool");
}

void CExpEval::_int(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    convertOne(results, arguments, T::INTEGER, "INT", "CExpEval::_int");
}

void CExpEval::_bytes(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    convertOne(results, arguments, T::HEXSTORE, "BYTES", "CExpEval::_bytes");
}

void CExpEval::_ip(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "IP", "CExpEval::_ip");
    CVariant value = args.pop();
    int32_t subtype = CVariantSubType::GENERAL;
    if (!args.empty()) {
        subtype = CVariantSubType::type(static_cast<int32_t>(args.pop().integer()));
        args.end();
    }
    value.convertTo(CVariantType(T::IPADDRESS), CVariantSubType(subtype));
    results.push_back(value);
}

void CExpEval::_map_address(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    convertEach(results, arguments, CVariantSubType::IPV6, "IP.MAP", "CExpEval::_map_address");
}

void CExpEval::_unmap_address(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    convertEach(results, arguments, CVariantSubType::IPV4, "IP.UNMAP",
                "CExpEval::_unmap_address");
}

void CExpEval::_str(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "STR", "CExpEval::_str");
    CVariant value = args.pop();
    bool hinted = false;
    std::string hint;
    if (!args.empty()) {
        hint = args.pop().string();
        hinted = true;
    }
    value.convertTo(CVariantType(T::STRING), CVariantSubType(0),
                    hinted ? hint.c_str() : nullptr);
    args.end();
    results.push_back(value);
}

void CExpEval::_text(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "TEXT", "CExpEval::_text");
    CVariant value = args.pop();
    args.end();
    if (value.type().value() != T::HEXSTORE) {
        arguments.push_back(value);
        _str(evaluator, results, arguments);
        return;
    }
    const CHexStore bytes = value.hexstore();
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    const size_t size = static_cast<size_t>(bytes.size());
    const std::string text(data == nullptr ? "" : data, data == nullptr ? 0 : strnlen(data, size));
    value.setType(T::STRING);
    value = text;
    results.push_back(value);
}

void CExpEval::_unknown(CExpEval&, CMultiVariant& results, CMultiVariant&) {
    results.push_back(CVariant());
}

} // namespace qel
