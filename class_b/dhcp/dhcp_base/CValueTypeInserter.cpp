// class_b/dhcp/dhcp_base/CValueTypeInserter.cpp
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"

#include "class_a/exp_eval/CExpression.h"
#include "class_b/dhcp/dhcp_base/COption.h"

#include <initializer_list>
#include <utility>

namespace qel {

namespace {

int32_t typeOf(const COptionPtr& option) {
    return option->definition().typeCode();
}

/// The option the pointer holds, reached without the access proxy; an empty pointer fails as
/// dereferencing it does.
COption& target(const COptionPtr& option) {
    if (option.get() == nullptr)
        (void)option.operator->();
    return *option.get();
}

bool accepts(const COption& option, std::initializer_list<int32_t> codes) {
    const int32_t type = option.definition().typeCode();
    for (int32_t code : codes)
        if (code == type)
            return true;
    return false;
}

[[noreturn]] void mismatch(const char* method, const char* format, const std::string& value,
                           const COptionPtr& option) {
    QEL_THROW_STATIC_SEV(qel::CException, qel::CException::Warning, method,
                         qel::CMessage(format) << value << option->fullTagPath().string()
                                               << COptionType::typeName(typeOf(option)),
                         qel::CMessage("Type mismatch."));
}

const char* const kValue = "Cannot insert value '%1' into option %2, type '%3'.";

// One row of the inserter: the accepted codes, what makes the value's text for the refusal
// message (only made for one), the storage kind S.
// A value given as a temporary is moved into the list.
template <class S, class V, class Text>
void pushRow(V&& value, const COptionPtr& option, std::initializer_list<int32_t> codes,
             const Text& text, const char* format = kValue) {
    COption& into = target(option);
    if (!accepts(into, codes))
        mismatch("CValueTypeInserter::push_back", format, text(), option);
    into.storage<S>().push_back(std::forward<V>(value));
}

// The value is written straight into the list; the index is checked against the list itself,
// which is what the option counts as its values.
template <class S, class V, class Text>
void replaceRow(const V& value, const COptionPtr& option, uint32_t index,
                std::initializer_list<int32_t> codes, const Text& text,
                const char* format = kValue) {
    COption& into = target(option);
    if (!accepts(into, codes))
        mismatch("CValueTypeInserter::replace", format, text(), option);
    auto& list = into.storage<S>();
    if (index >= list.size())
        CValueTypeInserter::_throwSize(option, index);
    list[index] = value;
}

std::string timeText(const qel::CTimeT& value) {
    return value.durationString();
}

} // namespace

CValueTypeInserter::~CValueTypeInserter() = default;

void CValueTypeInserter::_throwSize(const COptionPtr& option, uint32_t index) {
    if (index < option->valueCount())
        return;
    QEL_THROW_STATIC_SEV(qel::CException, qel::CException::Warning,
                         "CValueTypeInserter::_throwSize",
                         qel::CMessage("Cannot access element %1 in option %2.")
                             << index << option->fullTagPath().string(),
                         qel::CMessage("Index out of range."));
}

void CValueTypeInserter::push_back(uint8_t value, const COptionPtr& option) {
    pushRow<uint8_t>(value, option, {0}, [&] { return std::to_string(value); });
}
void CValueTypeInserter::push_back(uint16_t value, const COptionPtr& option) {
    pushRow<uint16_t>(value, option, {1}, [&] { return std::to_string(value); });
}
void CValueTypeInserter::push_back(uint32_t value, const COptionPtr& option) {
    pushRow<uint32_t>(value, option, {3, 2}, [&] { return std::to_string(value); });
}
void CValueTypeInserter::push_back(uint64_t value, const COptionPtr& option) {
    pushRow<uint64_t>(value, option, {4},
                      [&] { return std::to_string(static_cast<uint32_t>(value)); });
}
void CValueTypeInserter::push_back(int8_t value, const COptionPtr& option) {
    push_back(static_cast<uint8_t>(value), option);
}
void CValueTypeInserter::push_back(int16_t value, const COptionPtr& option) {
    push_back(static_cast<uint16_t>(value), option);
}
void CValueTypeInserter::push_back(int32_t value, const COptionPtr& option) {
    push_back(static_cast<uint32_t>(value), option);
}
void CValueTypeInserter::push_back(int64_t value, const COptionPtr& option) {
    push_back(static_cast<uint64_t>(value), option);
}
void CValueTypeInserter::push_back(const std::string& value, const COptionPtr& option) {
    pushRow<std::string>(value, option, {6, 13}, [&] { return value; });
}
void CValueTypeInserter::push_back(qel::CIPAddress value, const COptionPtr& option) {
    pushRow<qel::CIPAddress>(value, option, {7}, [&] { return value.string(); });
}
void CValueTypeInserter::push_back(const qel::CEndpoint& value, const COptionPtr& option) {
    pushRow<qel::CEndpoint>(value, option, {18}, [&] { return value.string(); });
}
void CValueTypeInserter::push_back(qel::CTimeT value, const COptionPtr& option) {
    pushRow<qel::CTimeT>(value, option, {9}, [&] { return timeText(value); });
}
void CValueTypeInserter::push_back(const qel::CHexStore& value, const COptionPtr& option) {
    pushRow<qel::CHexStore>(value, option, {10}, [&] { return value.string(); });
}
void CValueTypeInserter::push_back(qel::CHexStore&& value, const COptionPtr& option) {
    pushRow<qel::CHexStore>(std::move(value), option, {10}, [&] { return value.string(); });
}
void CValueTypeInserter::push_back(const CVarbind& value, const COptionPtr& option) {
    pushRow<CVarbind>(value, option, {17}, [&] { return value.string(); });
}
void CValueTypeInserter::push_back(bool value, const COptionPtr& option) {
    pushRow<bool>(value, option, {8}, [&] { return std::string(value ? "true" : "false"); });
}
void CValueTypeInserter::push_back(COptionPtr child, const COptionPtr& option) {
    pushRow<COptionPtr>(
        child, option, {11, 12, 16}, [&] { return child->definition().tagPath().string(); },
        "Cannot insert option '%1' into option %2, type '%3'.");
}
void CValueTypeInserter::push_back(const qel::CExpression& value, const COptionPtr& option) {
    pushRow<qel::CExpression>(
        value, option, {14}, [&] { return value.text(); },
        "Cannot insert expression '%1' into option %2, type '%3'.");
}

void CValueTypeInserter::replace(uint8_t value, const COptionPtr& option, uint32_t index) {
    replaceRow<uint8_t>(value, option, index, {0}, [&] { return std::to_string(value); });
}
void CValueTypeInserter::replace(uint16_t value, const COptionPtr& option, uint32_t index) {
    replaceRow<uint16_t>(value, option, index, {1}, [&] { return std::to_string(value); });
}
void CValueTypeInserter::replace(uint32_t value, const COptionPtr& option, uint32_t index) {
    replaceRow<uint32_t>(value, option, index, {3, 2}, [&] { return std::to_string(value); });
}
void CValueTypeInserter::replace(uint64_t value, const COptionPtr& option, uint32_t index) {
    replaceRow<uint64_t>(value, option, index, {4},
                         [&] { return std::to_string(static_cast<uint32_t>(value)); });
}
void CValueTypeInserter::replace(int8_t value, const COptionPtr& option) {
    replace(static_cast<uint8_t>(value), option, 0);
}
void CValueTypeInserter::replace(int16_t value, const COptionPtr& option) {
    replace(static_cast<uint16_t>(value), option, 0);
}
void CValueTypeInserter::replace(int32_t value, const COptionPtr& option) {
    replace(static_cast<uint32_t>(value), option, 0);
}
void CValueTypeInserter::replace(int64_t value, const COptionPtr& option) {
    replace(static_cast<uint64_t>(value), option, 0);
}
void CValueTypeInserter::replace(const std::string& value, const COptionPtr& option,
                                 uint32_t index) {
    replaceRow<std::string>(value, option, index, {6, 13}, [&] { return value; });
}
void CValueTypeInserter::replace(qel::CIPAddress value, const COptionPtr& option, uint32_t index) {
    replaceRow<qel::CIPAddress>(value, option, index, {7}, [&] { return value.string(); });
}
void CValueTypeInserter::replace(const qel::CEndpoint& value, const COptionPtr& option,
                                 uint32_t index) {
    replaceRow<qel::CEndpoint>(value, option, index, {18}, [&] { return value.string(); });
}
void CValueTypeInserter::replace(qel::CTimeT value, const COptionPtr& option, uint32_t index) {
    replaceRow<qel::CTimeT>(value, option, index, {9}, [&] { return timeText(value); });
}
void CValueTypeInserter::replace(const qel::CHexStore& value, const COptionPtr& option,
                                 uint32_t index) {
    replaceRow<qel::CHexStore>(value, option, index, {10}, [&] { return value.string(); });
}
void CValueTypeInserter::replace(const CVarbind& value, const COptionPtr& option, uint32_t index) {
    replaceRow<CVarbind>(value, option, index, {17}, [&] { return value.string(); });
}
void CValueTypeInserter::replace(bool value, const COptionPtr& option, uint32_t index) {
    COption& into = target(option);
    if (!accepts(into, {8}))
        mismatch("CValueTypeInserter::replace", kValue, value ? "true" : "false", option);
    auto& bits = into.storage<bool>();
    if (index >= bits.size())
        _throwSize(option, index);
    bits[index] = value;
}
void CValueTypeInserter::replace(COptionPtr child, const COptionPtr& option, uint32_t index) {
    replaceRow<COptionPtr>(
        child, option, index, {11, 12, 16}, [&] { return child->definition().tagPath().string(); },
        "Cannot insert option '%1' into option %2, type '%3'.");
}
void CValueTypeInserter::replace(const qel::CExpression& value, const COptionPtr& option,
                                 uint32_t index) {
    replaceRow<qel::CExpression>(
        value, option, index, {14}, [&] { return value.text(); },
        "Cannot insert expression '%1' into option %2, type '%3'.");
}

} // namespace qel
