// class_a/oodb/CDBTagNames.h
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

/// The fixed texts of the standard statements: argument names and types, template
/// placeholders, the 22 standard tags with their SQL templates, and related names. Every text
/// is built once on first use and the same object is returned afterwards.
class CDBTagNames {
public:
    /// One standard statement as the default proxy files it for every table.
    struct StandardTag {
        const std::string& tag;
        const std::string& argNames;
        const std::string& argTypes;
        const std::string& statement;
        int32_t accessKind;
        int32_t textMode;
        int32_t statementKind;
        int32_t cursorNumber;
    };
    /// The 22 standard statements in the order the default proxy creates them.
    static const std::vector<StandardTag>& standardTags();

    // Argument names and types.
    static const std::string& pk();
    static const std::string& pkLow();
    static const std::string& pkHigh();
    static const std::string& pkRangeArgs();
    static const std::string& pkRangeTypes();
    static const std::string& noKeyDefined();
    static const std::string& setGenValue();

    // Placeholders filled when a statement is prepared.
    static const std::string& tablePlaceholder();
    static const std::string& upperTablePlaceholder();
    static const std::string& fieldsPlaceholder();
    static const std::string& fieldNamesPlaceholder();
    static const std::string& fieldValuesPlaceholder();

    // The standard tags.
    static const std::string& selectPkLowerBound();
    static const std::string& selectPkUpperBound();
    static const std::string& fastSelectFwdPkRange();
    static const std::string& fastSelectBwdPkRange();
    static const std::string& fastSelectPk();
    static const std::string& fastSelectPkLt();
    static const std::string& fastSelectPkGt();
    static const std::string& selectWithPrimaryKey();
    static const std::string& selectPkRange();
    static const std::string& selectLargestPrimaryKey();
    static const std::string& selectForCursor();
    static const std::string& selectSingleForCursor();
    static const std::string& updateShortUsingCursor();
    static const std::string& deleteShortUsingCursor();
    static const std::string& updateLongUsingCursor();
    static const std::string& deleteLongUsingCursor();
    static const std::string& insertWithPrimaryKey();
    static const std::string& nextPkFromGenerator();
    static const std::string& setPkGeneratorValue();
    static const std::string& updateWithoutCursor();
    static const std::string& insertAllFields();
    static const std::string& deleteWithoutCursor();

    // SQL templates.
    static const std::string& sqlSelectRangeForUpdate();
    static const std::string& sqlSelectMinKey();
    static const std::string& sqlSelectMaxKey();
    static const std::string& sqlSelectKeyForUpdate();
    static const std::string& sqlUpdateCurrent();
    static const std::string& sqlDeleteCurrent();
    static const std::string& sqlSelectByKey();
    static const std::string& sqlInsertKey();
    static const std::string& sqlUpdateByKey();
    static const std::string& sqlDeleteByKey();
    static const std::string& sqlSelectLargestKey();
    static const std::string& sqlNextGeneratorValue();
    static const std::string& sqlSetGenerator();
    static const std::string& sqlSelectRangeAsc();
    static const std::string& sqlSelectRange();
    static const std::string& sqlSelectRangeDesc();
    static const std::string& sqlSelectKey();
    static const std::string& sqlSelectBelowKey();
    static const std::string& sqlSelectAboveKey();
    static const std::string& sqlInsertAllFields();

    // SQL function names whose result columns have fixed types.
    static const std::string& max();
    static const std::string& min();
    static const std::string& avg();
    static const std::string& count();
    static const std::string& sum();
    static const std::string& utcTime();
    static const std::string& genId();
    static const std::string& startValue();

    static const std::string& ascending();       ///< "asc"
    static const std::string& descending();      ///< "desc"
    static const std::string& selectedTagSort(); ///< "selected_tag_sort"
    static const std::string& primaryTag();      ///< "TAG_PRIM"
    static const std::string& tableFileExtension();
    static const std::string& indexFileExtension();
    /// Level of the database proxy's nested-record creation.
    static const int32_t& traverseLevel();
};

} // namespace qel
