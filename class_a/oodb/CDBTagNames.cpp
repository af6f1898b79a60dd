// class_a/oodb/CDBTagNames.cpp
#include "class_a/oodb/CDBTagNames.h"

#include "class_a/oodb/CDBFieldType.h"

// Each accessor builds its text once (thread-safe static initialisation).
#define QEL_TAG_TEXT(accessor, value)                                                             \
    const std::string& CDBTagNames::accessor() {                                                  \
        static const std::string text = value;                                                    \
        return text;                                                                              \
    }

namespace qel {

QEL_TAG_TEXT(pk, "PK")
QEL_TAG_TEXT(pkLow, "PK_LOW")
QEL_TAG_TEXT(pkHigh, "PK_HIGH")
QEL_TAG_TEXT(pkRangeArgs, pkLow() + "," + pkHigh())
QEL_TAG_TEXT(pkRangeTypes, CDBFieldType::keyType() + "," + CDBFieldType::keyType())
QEL_TAG_TEXT(noKeyDefined, "NO_KEY_DEFINED")
QEL_TAG_TEXT(setGenValue, "SET_GEN_VALUE")

QEL_TAG_TEXT(tablePlaceholder, "<<TABLE>>")
QEL_TAG_TEXT(upperTablePlaceholder, "<<UPPER_TABLE>>")
QEL_TAG_TEXT(fieldsPlaceholder, "<<FIELDS>>")
QEL_TAG_TEXT(fieldNamesPlaceholder, "<<FIELD_NAMES>>")
QEL_TAG_TEXT(fieldValuesPlaceholder, "<<FIELD_VALUES>>")

QEL_TAG_TEXT(selectPkLowerBound, "SELECT_PK_LOWER_BOUND")
QEL_TAG_TEXT(selectPkUpperBound, "SELECT_PK_UPPER_BOUND")
QEL_TAG_TEXT(fastSelectFwdPkRange, "FAST_SELECT_FWD_PK_RANGE")
QEL_TAG_TEXT(fastSelectBwdPkRange, "FAST_SELECT_BWD_PK_RANGE")
QEL_TAG_TEXT(fastSelectPk, "FAST_SELECT_PK")
QEL_TAG_TEXT(fastSelectPkLt, "FAST_SELECT_PK_LT")
QEL_TAG_TEXT(fastSelectPkGt, "FAST_SELECT_PK_GT")
QEL_TAG_TEXT(selectWithPrimaryKey, "SELECT_WITH_PRIMARY_KEY")
QEL_TAG_TEXT(selectPkRange, "SELECT_PK_RANGE")
QEL_TAG_TEXT(selectLargestPrimaryKey, "SELECT_LARGEST_PRIMARY_KEY")
QEL_TAG_TEXT(selectForCursor, "SELECT_FOR_CURSOR")
QEL_TAG_TEXT(selectSingleForCursor, "SELECT_SINGLE_FOR_CURSOR")
QEL_TAG_TEXT(updateShortUsingCursor, "UPDATE_SHORT_USING_CURSOR")
QEL_TAG_TEXT(deleteShortUsingCursor, "DELETE_SHORT_USING_CURSOR")
QEL_TAG_TEXT(updateLongUsingCursor, "UPDATE_LONG_USING_CURSOR")
QEL_TAG_TEXT(deleteLongUsingCursor, "DELETE_LONG_USING_CURSOR")
QEL_TAG_TEXT(insertWithPrimaryKey, "INSERT_WITH_PRIMARY_KEY")
QEL_TAG_TEXT(nextPkFromGenerator, "NEXT_PK_FROM_GENERATOR")
QEL_TAG_TEXT(setPkGeneratorValue, "SET_PK_GENERATOR_VALUE")
QEL_TAG_TEXT(updateWithoutCursor, "UPDATE_WITHOUT_CURSOR")
QEL_TAG_TEXT(insertAllFields, "INSERT_ALL_FIELDS")
QEL_TAG_TEXT(deleteWithoutCursor, "DELETE_WITHOUT_CURSOR")

QEL_TAG_TEXT(sqlSelectRangeForUpdate,
             "SELECT * FROM <<TABLE>> WHERE (PK >= ? AND PK <= ?) ORDER BY PK ASC FOR UPDATE OF")
QEL_TAG_TEXT(sqlSelectMinKey, "SELECT * FROM <<TABLE>> WHERE PK = (SELECT MIN(PK) FROM <<TABLE>>)")
QEL_TAG_TEXT(sqlSelectMaxKey, "SELECT * FROM <<TABLE>> WHERE PK = (SELECT MAX(PK) FROM <<TABLE>>)")
QEL_TAG_TEXT(sqlSelectKeyForUpdate, "SELECT * FROM <<TABLE>> WHERE (PK = ?) FOR UPDATE OF")
QEL_TAG_TEXT(sqlUpdateCurrent, "UPDATE <<TABLE>> SET <<FIELDS>> WHERE CURRENT OF")
QEL_TAG_TEXT(sqlDeleteCurrent, "DELETE FROM <<TABLE>> WHERE CURRENT OF")
QEL_TAG_TEXT(sqlSelectByKey, "SELECT * FROM <<TABLE>> WHERE PK = ?")
QEL_TAG_TEXT(sqlInsertKey, "INSERT INTO <<TABLE>> (PK) VALUES (?)")
QEL_TAG_TEXT(sqlUpdateByKey, "UPDATE <<TABLE>> SET <<FIELDS>> WHERE PK = ?")
QEL_TAG_TEXT(sqlDeleteByKey, "DELETE FROM <<TABLE>> WHERE PK = ?")
QEL_TAG_TEXT(sqlSelectLargestKey, "SELECT MAX(ALL PK) FROM <<TABLE>>")
QEL_TAG_TEXT(sqlNextGeneratorValue, "SELECT GEN_ID(<<TABLE>>,1) FROM RDB$DATABASE")
QEL_TAG_TEXT(sqlSetGenerator, "EXECUTE PROCEDURE SET_GENERATOR('<<UPPER_TABLE>>',?)")
QEL_TAG_TEXT(sqlSelectRangeAsc, "SELECT * FROM <<TABLE>> WHERE (PK >= ? AND PK <= ?) ORDER BY PK ASC")
QEL_TAG_TEXT(sqlSelectRangeDesc,
             "SELECT * FROM <<TABLE>> WHERE (PK >= ? AND PK <= ?) ORDER BY PK DESC")
QEL_TAG_TEXT(sqlSelectKey, "SELECT * FROM <<TABLE>> WHERE (PK = ?)")
QEL_TAG_TEXT(sqlSelectBelowKey, "SELECT * FROM <<TABLE>> WHERE (PK < ?) ORDER BY PK DESC")
QEL_TAG_TEXT(sqlSelectAboveKey, "SELECT * FROM <<TABLE>> WHERE (PK > ?) ORDER BY PK ASC")
QEL_TAG_TEXT(sqlInsertAllFields,
             "INSERT INTO <<TABLE>> (<<FIELD_NAMES>>) VALUES (<<FIELD_VALUES>>)")

const std::string& CDBTagNames::sqlSelectRange() {
    return sqlSelectRangeAsc();
}

QEL_TAG_TEXT(max, "MAX")
QEL_TAG_TEXT(min, "MIN")
QEL_TAG_TEXT(avg, "AVG")
QEL_TAG_TEXT(count, "COUNT")
QEL_TAG_TEXT(sum, "SUM")
QEL_TAG_TEXT(utcTime, "UTC_TIME")
QEL_TAG_TEXT(genId, "GEN_ID")
QEL_TAG_TEXT(startValue, "START_VALUE")

QEL_TAG_TEXT(ascending, "asc")
QEL_TAG_TEXT(descending, "desc")
QEL_TAG_TEXT(selectedTagSort, "selected_tag_sort")
QEL_TAG_TEXT(primaryTag, "TAG_PRIM")
QEL_TAG_TEXT(tableFileExtension, ".dbf")
QEL_TAG_TEXT(indexFileExtension, ".mdx")

const int32_t& CDBTagNames::traverseLevel() {
    static const int32_t level = 3;
    return level;
}

const std::vector<CDBTagNames::StandardTag>& CDBTagNames::standardTags() {
    static const std::vector<StandardTag> tags = [] {
        const std::string& none = noKeyDefined();
        const std::string& text = CDBFieldType::dbTypeString();
        const std::string& key = CDBFieldType::keyType();
        const std::string& range = pkRangeArgs();
        const std::string& ranges = pkRangeTypes();
        return std::vector<StandardTag>{
            {fastSelectFwdPkRange(), range, ranges, sqlSelectRangeAsc(), 4, 3, 2, 4},
            {fastSelectBwdPkRange(), range, ranges, sqlSelectRangeDesc(), 4, 3, 2, 5},
            {fastSelectPk(), pk(), key, sqlSelectKey(), 4, 3, 2, 6},
            {fastSelectPkLt(), pk(), key, sqlSelectBelowKey(), 4, 3, 2, 7},
            {fastSelectPkGt(), pk(), key, sqlSelectAboveKey(), 4, 3, 2, 8},
            {selectForCursor(), range, ranges, sqlSelectRangeForUpdate(), 3, 0, 2, 3},
            {selectSingleForCursor(), pk(), key, sqlSelectKeyForUpdate(), 3, 0, 2, 2},
            {selectWithPrimaryKey(), pk(), key, sqlSelectByKey(), 4, 3, 2, 9},
            {selectPkRange(), range, ranges, sqlSelectRange(), 4, 3, 2, 10},
            {selectLargestPrimaryKey(), none, text, sqlSelectLargestKey(), 0, 3, 1, 1},
            {updateShortUsingCursor(), none, text, sqlUpdateCurrent(), 3, 1, 0, 2},
            {deleteShortUsingCursor(), none, text, sqlDeleteCurrent(), 3, 1, 3, 2},
            {updateLongUsingCursor(), none, text, sqlUpdateCurrent(), 3, 1, 0, 3},
            {deleteLongUsingCursor(), none, text, sqlDeleteCurrent(), 3, 1, 3, 3},
            {insertWithPrimaryKey(), pk(), key, sqlInsertKey(), 3, 2, 0, -1},
            {updateWithoutCursor(), pk(), key, sqlUpdateByKey(), 3, 2, 0, -1},
            {deleteWithoutCursor(), pk(), key, sqlDeleteByKey(), 4, 2, 0, -1},
            {insertAllFields(), none, text, sqlInsertAllFields(), 3, 2, 0, -1},
            {selectPkLowerBound(), none, text, sqlSelectMinKey(), 4, 3, 2, 11},
            {selectPkUpperBound(), none, text, sqlSelectMaxKey(), 4, 3, 2, 12},
            {nextPkFromGenerator(), none, text, sqlNextGeneratorValue(), 3, 3, 2, 14},
            {setPkGeneratorValue(), setGenValue(), key, sqlSetGenerator(), 3, 2, 0, -1},
        };
    }();
    return tags;
}

} // namespace qel
