// class_a/oodb/CDBRecordAccess.h
#pragma once
#include <string>

namespace qel {

class CDBDataPtr;
class CDBEnginePrototype;
class CDBFieldInterface;
class CDBResultClone;
class CDBTransactionVisitor;

/// What a record does with the engine side: it accepts visitors, takes column texts from the
/// engine's fields, and reads and writes the current row of its table through a data pointer.
class CDBRecordAccess {
public:
    /// The visitor's visit of the record.
    static uint8_t accept(CDBResultClone& record, CDBTransactionVisitor& visitor);
    /// prepare, then (when prepared) the visit, then finish in every case; true only when both
    /// prepare and the visit succeeded.
    static bool acceptScoped(CDBResultClone& record, CDBEnginePrototype& argument,
                             CDBTransactionVisitor& visitor);

    // The column takes the field's text; 2 drops trailing blanks and then trailing line feeds,
    // 6 trailing blanks; the others store the text as it is.
    static void putField1(CDBResultClone& record, const std::string& column,
                          CDBFieldInterface& field);
    static void putField2(CDBResultClone& record, const std::string& column,
                          CDBFieldInterface& field);
    static void putField3(CDBResultClone& record, const std::string& column,
                          CDBFieldInterface& field);
    static void putField4(CDBResultClone& record, const std::string& column,
                          CDBFieldInterface& field);
    static void putField5(CDBResultClone& record, const std::string& column,
                          CDBFieldInterface& field);
    static void putField6(CDBResultClone& record, const std::string& column,
                          CDBFieldInterface& field);
    static void putField7(CDBResultClone& record, const std::string& column,
                          CDBFieldInterface& field);

    /// Takes every readable column of the table's current row (blobs into the record's blob
    /// map when it has one); then not modified and loaded. False without a table.
    static bool read(CDBResultClone& record, CDBDataPtr& dataPointer);
    /// Marks the record deleted when the table's current row is.
    static bool checkDeleted(CDBResultClone& record, CDBDataPtr& dataPointer);
    /// Writes the record's columns and blobs into the table's writable fields and the row into
    /// the table; a refused write throws CDBException<3>. False without a table.
    static bool write(CDBResultClone& record, CDBDataPtr& dataPointer);
};

} // namespace qel
