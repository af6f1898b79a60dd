// class_a/oodb_persistence/CPrstConverterTable.cpp
#include "class_a/oodb_persistence/CPrstConverterTable.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstFromConverter.h"
#include "class_a/oodb_persistence/CPrstToConverter.h"

#include <cstdint>

namespace qel {

namespace {

// Makes the converter that turns a column's text into a V. Each use with a new type instantiates
// CPrstFromConverter<std::string, V>, so a type without that conversion fails at compile time, not
// when a column is read.
template <class V>
std::unique_ptr<CIPrstConverter> makeFrom() {
    return std::make_unique<CPrstFromConverter<std::string, V>>();
}

// The opposite direction, from a V to text. A row takes both makers for one type, so what one
// writes the other reads.
template <class V>
std::unique_ptr<CIPrstConverter> makeTo() {
    return std::make_unique<CPrstToConverter<V, std::string>>();
}

// Binary columns go through CDBLargeBlob instead of std::string, so the template above does not
// fit them and their rows are written out by hand.
std::unique_ptr<CIPrstConverter> makeBlobFrom() {
    return std::make_unique<CPrstFromConverter<CDBLargeBlob, CHexStore>>();
}

std::unique_ptr<CIPrstConverter> makeBlobTo() {
    return std::make_unique<CPrstToConverter<CHexStore, CDBLargeBlob>>();
}

// Builds a row from a single type name, so the name text and both makers cannot disagree: int16_t
// gives "int16_t", makeFrom<int16_t> and makeTo<int16_t>.
#define QEL_CONVERTER_ROW(tag, type)                                                               \
    { tag, #type, &makeFrom<type>, &makeTo<type> }

} // namespace

const std::vector<CPrstConverterTable::Row>& CPrstConverterTable::rows() {
    using T = CDBFieldType;
    // Built once, on the first call. A row holds its tag by reference, so the strings CDBFieldType
    // returns must outlive the table.
    static const std::vector<Row> table = {
        {T::dbTypeBinaryBlob(), "CHexStore", &makeBlobFrom, &makeBlobTo},
        QEL_CONVERTER_ROW(T::dbTypeTimeStamp(), CTimeT),
        QEL_CONVERTER_ROW(T::dbTypeTime(), CTimeT),
        QEL_CONVERTER_ROW(T::dbTypeDate(), CTimeT),
        QEL_CONVERTER_ROW(T::dbTypeShort(), int16_t),
        QEL_CONVERTER_ROW(T::dbTypeLong(), int32_t),
        QEL_CONVERTER_ROW(T::dbTypeVarying(), std::string),
        {T::dbTypeBinary(), "CHexStore", &makeBlobFrom, &makeBlobTo},
        QEL_CONVERTER_ROW(T::dbTypeDouble(), double),
        QEL_CONVERTER_ROW(T::dbTypeFloat(), float),
        QEL_CONVERTER_ROW(T::dbTypeString(), std::string),
        QEL_CONVERTER_ROW(T::dbTypeBool(), bool),
        QEL_CONVERTER_ROW(T::dbTypeCObject(), CObject),
        QEL_CONVERTER_ROW(T::dbTypeULong(), uint32_t),
        QEL_CONVERTER_ROW(T::dbTypeUShort(), uint16_t),
        QEL_CONVERTER_ROW(T::dbTypeHexStore(), CHexStore),
        QEL_CONVERTER_ROW(T::dbTypeDomainId(), CDomainID),
        QEL_CONVERTER_ROW(T::dbTypeAccessRights(), CAccessRights),
        QEL_CONVERTER_ROW(T::dbTypeAccessId(), CAccessID),
        QEL_CONVERTER_ROW(T::dbTypeIPAddress(), CIPAddress),
        QEL_CONVERTER_ROW(T::dbTypeBootProto(), CPrstBootProto),
        QEL_CONVERTER_ROW(T::dbTypeExpr(), CExpression),
        QEL_CONVERTER_ROW(T::dbTypeTextBlob(), std::string),
        QEL_CONVERTER_ROW(T::dbTypeUInt32(), uint32_t),
        QEL_CONVERTER_ROW(T::dbTypeInt32(), int32_t),
        QEL_CONVERTER_ROW(T::dbTypeUInt64(), uint64_t),
        QEL_CONVERTER_ROW(T::dbTypeInt64(), int64_t),
        QEL_CONVERTER_ROW(T::dbTypeDomainGroupId(), CDomainGroupID),
    };
    return table;
}

#undef QEL_CONVERTER_ROW

// Scans from the top and returns the first equal tag. The pointer leads into the static table and
// stays valid after the call, so callers may keep it.
const CPrstConverterTable::Row* CPrstConverterTable::find(const std::string& tag) {
    for (const Row& row : rows())
        if (row.tag == tag)
            return &row;
    return nullptr;
}

} // namespace qel
