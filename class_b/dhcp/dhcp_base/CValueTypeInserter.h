// class_b/dhcp/dhcp_base/CValueTypeInserter.h
#pragma once
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CTimeT.h"
#include "class_a/standard/CVarbind.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

#include <cstdint>
#include <string>

namespace qel {

class CExpression;

/// Puts typed values into options: each kind of value only into an option whose data type holds
/// exactly that kind; nothing is converted on the way in.
class CValueTypeInserter {
public:
    CValueTypeInserter() = default;
    virtual ~CValueTypeInserter();

    static void push_back(uint8_t value, const COptionPtr& option);
    static void push_back(uint16_t value, const COptionPtr& option);
    static void push_back(uint32_t value, const COptionPtr& option);
    static void push_back(uint64_t value, const COptionPtr& option);
    static void push_back(int8_t value, const COptionPtr& option);
    static void push_back(int16_t value, const COptionPtr& option);
    static void push_back(int32_t value, const COptionPtr& option);
    static void push_back(int64_t value, const COptionPtr& option);
    static void push_back(const std::string& value, const COptionPtr& option);
    /// A text (a bare character pointer would otherwise pick the boolean row).
    static void push_back(const char* value, const COptionPtr& option) {
        push_back(std::string(value), option);
    }
    static void push_back(qel::CIPAddress value, const COptionPtr& option);
    static void push_back(const qel::CEndpoint& value, const COptionPtr& option);
    static void push_back(qel::CTimeT value, const COptionPtr& option);
    static void push_back(const qel::CHexStore& value, const COptionPtr& option);
    /// Moves the store into the option; the source is left valid, its value unspecified (as
    /// it was when the option refuses it).
    static void push_back(qel::CHexStore&& value, const COptionPtr& option);
    static void push_back(const CVarbind& value, const COptionPtr& option);
    static void push_back(bool value, const COptionPtr& option);
    /// The container shares the child; the child's parent link is not touched.
    static void push_back(COptionPtr child, const COptionPtr& option);
    static void push_back(const qel::CExpression& value, const COptionPtr& option);

    static void replace(uint8_t value, const COptionPtr& option, uint32_t index);
    static void replace(uint16_t value, const COptionPtr& option, uint32_t index);
    static void replace(uint32_t value, const COptionPtr& option, uint32_t index);
    static void replace(uint64_t value, const COptionPtr& option, uint32_t index);
    static void replace(int8_t value, const COptionPtr& option);
    static void replace(int16_t value, const COptionPtr& option);
    static void replace(int32_t value, const COptionPtr& option);
    static void replace(int64_t value, const COptionPtr& option);
    static void replace(const std::string& value, const COptionPtr& option, uint32_t index);
    static void replace(qel::CIPAddress value, const COptionPtr& option, uint32_t index);
    static void replace(const qel::CEndpoint& value, const COptionPtr& option, uint32_t index);
    static void replace(qel::CTimeT value, const COptionPtr& option, uint32_t index);
    static void replace(const qel::CHexStore& value, const COptionPtr& option, uint32_t index);
    static void replace(const CVarbind& value, const COptionPtr& option, uint32_t index);
    static void replace(bool value, const COptionPtr& option, uint32_t index);
    static void replace(COptionPtr child, const COptionPtr& option, uint32_t index);
    static void replace(const qel::CExpression& value, const COptionPtr& option, uint32_t index);

    /// Throws unless the index is a position of the option's value list.
    static void _throwSize(const COptionPtr& option, uint32_t index);
};

} // namespace qel
