// class_a/oodb/CDBStatementText.h
#pragma once
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

class CDBTagSpec;

/// How a tag spec's SQL template becomes the text a database engine prepares: the suffix, the
/// table names, the list of bound columns and arguments, the field lists, and the cursor id.
/// Field names are the type map's distinct keys in byte order, so that the key list and the
/// "?" of the field lists always name the columns in the same order.
class CDBStatementText {
public:
    static constexpr int32_t kCursorsPerTable = 100000;
    static constexpr int32_t kDynamicCursorBase = 100000000;
    /// Separates the bound columns from the argument names in a key list.
    static constexpr char kArgumentMark = '@';

    /// The statement with its suffix: text mode 1 appends a blank and the clause, 0 a blank
    /// and the field names joined by ","; any other mode leaves it as it is.
    static std::string buildText(const std::string& statement, int32_t textMode,
                                 const std::string& clause, const CStringMap& typeMap);
    /// Every "<<TABLE>>" becomes the table name, then every "<<UPPER_TABLE>>" its upper case.
    static void replaceTableNames(std::string& text, const std::string& tableName);
    /// Replaces every occurrence from the start; replaced text is not searched again.
    static void replaceAll(std::string& text, const std::string& placeholder,
                           const std::string& value);
    /// The bound columns (when the text has "<<FIELDS>>", or "<<FIELD_NAMES>>" and
    /// "<<FIELD_VALUES>>"), then "@" and the argument names unless they are "NO_KEY_DEFINED".
    static std::string fieldKeyList(const std::string& text, const CStringMap& typeMap,
                                    const std::string& argNames);
    /// The first "<<FIELDS>>" becomes "A=?,B=? ", the first "<<FIELD_NAMES>>" "A,B " and the
    /// first "<<FIELD_VALUES>>" "?,? ".
    static void expandFields(std::string& text, const CStringMap& typeMap);
    /// Pairs the comma-separated names and types by position (as far as both go) and sets
    /// each pair in the type map, skipping the name "NO_KEY_DEFINED".
    static void argumentTypes(const std::string& argNames, const std::string& argTypes,
                              CStringMap& typeMap);
    /// The text steps in order for one tag spec; keyList receives the key list.
    static std::string expand(const CDBTagSpec& spec, const std::string& tableName,
                              const std::string& clause, const CStringMap& typeMap,
                              std::string& keyList);

    /// The cursor id of a spec on a table. A cursor index of -1 takes the next dynamic
    /// number: the counter advances modulo 100000 and the id is 100000000 + 100000 x table +
    /// counter, where a table number of -1 means the last one used. A fixed index gives
    /// 100000 x table + index and makes the table number (also -1) the current one. Ids are
    /// 32-bit and wrap as such.
    static int32_t cursorNumber(int32_t cursorIndex, int32_t tableSeqNr, int32_t& dynamicCounter,
                                int32_t& currentTable);

    /// ASCII a to z as A to Z; other bytes unchanged.
    static std::string upperCase(const std::string& text);
    /// The type map's distinct keys in byte order.
    static std::vector<std::string> fieldNames(const CStringMap& typeMap);
};

} // namespace qel
