// host/db/CFbRowLayout.h
#pragma once
#include "class_a/oodb/CDBForeignKeyMap.h"
#include "class_a/standard/CStringMap.h"
#include "host/db/CFbMessage.h"

#include <string>
#include <vector>

namespace qel::host {

class CFbAttachment;
class CFbTable;
class CFbTransaction;

/// How the rows of one statement become record columns: the result columns in the records'
/// name order, each with the null marker that stands for a missing value. Rows whose columns
/// all belong to the table become its records; others (counts, functions) carry their own
/// columns only. Of result columns with the same name the last one gives the value.
class CFbRowLayout {
public:
    CFbRowLayout(const CFbMessage& output, const CFbTable& table);

    /// Stale values of the table's foreign keys, for records of table rows.
    const CDBForeignKeyMap& foreignKeys() const { return _foreignKeys; }
    /// Sets the record's columns from the current row of the output message.
    void fill(CStringMap& record, CFbMessage& output, CFbAttachment& attachment,
              CFbTransaction& transaction) const;
    /// Replaces the pairs of a record by the columns of the current row without searching for
    /// a name: the record's names (case-sensitive) as long as they are the layout's, in order,
    /// keep their room and take the values; from the first that differs the record takes the
    /// layout's names.
    void fillNew(CStringMap& record, CFbMessage& output, CFbAttachment& attachment,
                 CFbTransaction& transaction) const;

    /// Replaces a record's foreign keys by the layout's stale values (none for rows that are
    /// not the table's), in place when the columns are the same.
    void setForeignKeys(CDBForeignKeyMap& keys) const;

    /// Sets the name's value in a record whose names are set in ascending order, starting
    /// with the position at the record's beginning: filling a whole record walks its map once.
    static void setInOrder(CStringMap& record, CStringMap::iterator& position,
                           const std::string& name, std::string value);

private:
    struct Entry {
        unsigned index;
        std::string name;
        const std::string* marker;
    };
    void _value(const Entry& entry, std::string& value, CFbMessage& output,
                CFbAttachment& attachment, CFbTransaction& transaction) const;

    /// A record column with the result column that gives its value, laid out once.
    struct Slot {
        CFbMessage::Column column;
        const std::string* marker;
    };

    std::vector<Entry> _entries;
    /// One name per record column.
    CStringMap::Base _names;
    /// The record columns in name order (the output's layout never changes).
    std::vector<Slot> _slots;
    CDBForeignKeyMap _foreignKeys;
    bool _tableRecords = true;
};

} // namespace qel::host
