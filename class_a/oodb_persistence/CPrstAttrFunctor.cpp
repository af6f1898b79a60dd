// class_a/oodb_persistence/CPrstAttrFunctor.cpp
#include "class_a/oodb_persistence/CPrstAttrFunctor.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstConverterTable.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CTimeT.h"

#include <atomic>

namespace qel {

namespace {

// The range of whole numbers that a column of the type holds; false for a type without one.
bool rangeOf(const std::string& tag, int64_t& low, uint64_t& high) {
    switch (CDBFieldType(tag).code()) {
    case CDBFieldType::Short:
        low = std::numeric_limits<int16_t>::min();
        high = std::numeric_limits<int16_t>::max();
        return true;
    case CDBFieldType::UShort:
        low = 0;
        high = std::numeric_limits<uint16_t>::max();
        return true;
    case CDBFieldType::Long:
    case CDBFieldType::Int32:
        low = std::numeric_limits<int32_t>::min();
        high = std::numeric_limits<int32_t>::max();
        return true;
    case CDBFieldType::ULong:
    case CDBFieldType::UInt32:
        low = 0;
        high = std::numeric_limits<uint32_t>::max();
        return true;
    case CDBFieldType::Int64:
        low = std::numeric_limits<int64_t>::min();
        high = std::numeric_limits<int64_t>::max();
        return true;
    case CDBFieldType::UInt64:
        low = 0;
        high = std::numeric_limits<uint64_t>::max();
        return true;
    default:
        return false;
    }
}

} // namespace

CPrstAttrFunctor::CPrstAttrFunctor() : _stamp(_nextStamp()) {}

CPrstAttrFunctor::~CPrstAttrFunctor() = default;

uint64_t CPrstAttrFunctor::_nextStamp() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void CPrstAttrFunctor::setConverter(const std::string& column, const CIPrstConverter* converter,
                                    const std::string& typeTag) {
    _stamp = _nextStamp();
    Binding& binding = _bindings[column];
    binding.converter = converter;
    binding.typeTag = typeTag;
    const CPrstConverterTable::Row* row =
        typeTag.empty() ? nullptr : CPrstConverterTable::find(typeTag);
    binding.storage =
        row != nullptr ? prstStorageOfName(row->valueType) : CPrstValueStorage::Unknown;
}

const CIPrstConverter* CPrstAttrFunctor::converter(const std::string& column) const {
    const auto it = _bindings.find(column);
    return it == _bindings.end() ? nullptr : it->second.converter;
}

const CPrstAttrFunctor::Binding& CPrstAttrFunctor::_find(const std::string& column,
                                                         const char* method) const {
    const auto it = _bindings.find(column);
    if (it == _bindings.end())
        QEL_THROW(CPrstException<14>, method,
                  CMessage("Cannot find converter for attribute '%1'.") << column,
                  CMessage("No such attribute."));
    return it->second;
}

int64_t CPrstAttrFunctor::_seconds(const CTimeT& time) {
    return time.value();
}

void CPrstAttrFunctor::_checkFits(const Binding& binding, const std::string& column,
                                  int64_t value) const {
    int64_t low = 0;
    uint64_t high = 0;
    if (!rangeOf(binding.typeTag, low, high))
        return;
    if (value < low || (value > 0 && static_cast<uint64_t>(value) > high))
        _refuse(binding, column, CNumberConversion::int64ToString(value));
}

void CPrstAttrFunctor::_checkFitsUnsigned(const Binding& binding, const std::string& column,
                                          uint64_t value) const {
    int64_t low = 0;
    uint64_t high = 0;
    if (rangeOf(binding.typeTag, low, high) && value > high)
        _refuse(binding, column, CNumberConversion::uint64ToString(value));
}

void CPrstAttrFunctor::_refuse(const Binding& binding, const std::string& column,
                               const std::string& value) const {
    QEL_THROW(CPrstException<15>, "CPrstAttrFunctor::convertTo",
              CMessage("Cannot convert attribute '%1'.") << column,
              CMessage("Value %1 does not fit a column of type %2.") << value << binding.typeTag);
}

void CPrstAttrFunctor::convertTo(const std::string& column, const CHexStore& value,
                                 CDBLargeBlob& blob) const {
    const Binding& binding = _find(column, "CPrstAttrFunctor::convertTo");
    using Converter = CPrstToConverter<CHexStore, CDBLargeBlob>;
    const auto* typed = dynamic_cast<const Converter*>(binding.converter);
    if (typed == nullptr)
        typed = &_own<Converter>();
    typed->convert(value, blob);
}

void CPrstAttrFunctor::convertFrom(const std::string& column, CDBLargeBlob& blob,
                                   CHexStore& value) const {
    const Binding& binding = _find(column, "CPrstAttrFunctor::convertFrom");
    using Converter = CPrstFromConverter<CDBLargeBlob, CHexStore>;
    const auto* typed = dynamic_cast<const Converter*>(binding.converter);
    if (typed == nullptr)
        typed = &_own<Converter>();
    typed->convert(blob, value);
}

} // namespace qel
