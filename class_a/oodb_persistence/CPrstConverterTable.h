// class_a/oodb_persistence/CPrstConverterTable.h
#pragma once
#include "class_a/oodb_persistence/CIPrstConverter.h"

#include <memory>
#include <string>
#include <vector>

namespace qel {

/// Which converters a column type tag gets: one row per tag with the value type it holds and
/// the makers of its two converters. The tags UNKNOWN, ANY, ANY_NUMERIC, NUMERIC and
/// FIXED_OFFSET have no row. 64-bit integer columns hold 64-bit values.
class CPrstConverterTable {
public:
    struct Row {
        const std::string& tag;
        /// The value type's name, as the converters' users spell it.
        const char* valueType;
        std::unique_ptr<CIPrstConverter> (*makeFrom)();
        std::unique_ptr<CIPrstConverter> (*makeTo)();
    };

    /// The rows in type-code order.
    static const std::vector<Row>& rows();
    /// The row of the tag; null when the tag has none.
    static const Row* find(const std::string& tag);
};

} // namespace qel
