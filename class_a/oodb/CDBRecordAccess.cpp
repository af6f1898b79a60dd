// class_a/oodb/CDBRecordAccess.cpp
#include "class_a/oodb/CDBRecordAccess.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBBaseSession.h"
#include "class_a/oodb/CDBController.h"
#include "class_a/oodb/CDBDataPtr.h"
#include "class_a/oodb/CDBEnginePrototype.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBFieldInterface.h"
#include "class_a/oodb/CDBFieldSet.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBLargeBlobMap.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb/CDBTableInterface.h"
#include "class_a/oodb/CDBTableInterfaceProxy.h"
#include "class_a/oodb/CDBTransactionVisitor.h"

namespace qel {

namespace {

// Moves data between a record's column texts and the fields of a table's current row, and runs
// visitors over records. Reading goes from the data pointer's table proxy through its field set
// into the record; writing looks up a field for each column, fills the fields and blobs, and then
// has the table write the row. The class keeps no state of its own: everything lives in the
// record, the visitor and the data pointer passed in. The putField functions end in this helper,
// which replaces the column's text.
void put(CDBResultClone& record, const std::string& column, std::string text) {
    record[column] = std::move(text);
}

std::string withoutTrailing(std::string text, char c) {
    // With "ab  " the last other character is at 1, so erasing starts at 2 and "ab" stays. A text
    // made up of c alone gives npos and becomes empty.
    const size_t end = text.find_last_not_of(c);
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

/// Reports a field failure of the engine to the calling thread's exception facade.
void reportToFacade(CDBResultClone& record, CException& e) {
    // A record without a session, controller or owner has nowhere to report to, and the failure
    // then goes on unreported.
    CDBBaseSession* session = record.session();
    CDBController* controller = session != nullptr ? session->controller() : nullptr;
    CMasterController* owner = controller != nullptr ? controller->owner() : nullptr;
    if (owner != nullptr)
        e.report(owner->exceptionFacade());
}

} // namespace

uint8_t CDBRecordAccess::accept(CDBResultClone& record, CDBTransactionVisitor& visitor) {
    return visitor.visit(record);
}

// The visit's byte counts as success when it is not zero. A false from prepare skips the visit but
// still leads to finish.
bool CDBRecordAccess::acceptScoped(CDBResultClone& record, CDBEnginePrototype& argument,
                                   CDBTransactionVisitor& visitor) {
    bool done = false;
    try {
        if (visitor.prepare(argument))
            done = visitor.visit(record) != 0;
    } catch (...) {
        // Covers a throw from prepare or from the visit. The normal finish stands outside the try,
        // so a throw from it does not cause a second finish.
        visitor.finish(argument);
        throw;
    }
    visitor.finish(argument);
    return done;
}

void CDBRecordAccess::putField1(CDBResultClone& record, const std::string& column,
                                CDBFieldInterface& field) {
    put(record, column, field.columnText());
}

void CDBRecordAccess::putField2(CDBResultClone& record, const std::string& column,
                                CDBFieldInterface& field) {
    // The order matters: "ab\n  " loses its blanks, then its line feed, and becomes "ab", while
    // "ab \n" loses just the line feed and keeps the blank before it.
    put(record, column, withoutTrailing(withoutTrailing(field.columnText(), ' '), '\n'));
}

void CDBRecordAccess::putField3(CDBResultClone& record, const std::string& column,
                                CDBFieldInterface& field) {
    put(record, column, field.columnText());
}

void CDBRecordAccess::putField4(CDBResultClone& record, const std::string& column,
                                CDBFieldInterface& field) {
    put(record, column, field.columnText());
}

void CDBRecordAccess::putField5(CDBResultClone& record, const std::string& column,
                                CDBFieldInterface& field) {
    put(record, column, field.columnText());
}

void CDBRecordAccess::putField6(CDBResultClone& record, const std::string& column,
                                CDBFieldInterface& field) {
    // Blanks in front of a trailing line feed stay, since the text then does not end in a blank.
    put(record, column, withoutTrailing(field.columnText(), ' '));
}

void CDBRecordAccess::putField7(CDBResultClone& record, const std::string& column,
                                CDBFieldInterface& field) {
    put(record, column, field.columnText());
}

bool CDBRecordAccess::read(CDBResultClone& record, CDBDataPtr& dataPointer) {
    CDBTableInterfaceProxy* proxy = dataPointer.tableProxy();
    if (proxy == nullptr)
        return false;
    // One field set for the whole row: its positions are not mixed with another's.
    if (CDBFieldSet* fields = proxy->fields()) {
        for (const auto& [key, field] : *fields) {
            // A field passed over here leaves the record's column with the value it had.
            if (field == nullptr || !field->isReadable())
                continue;
            // The field's own name wins; the key of the field set serves when that name is empty.
            const std::string& column = field->name().empty() ? key : field->name();
            // A blob goes to the blob map and not into the column text; a record without such a
            // map skips it.
            if (field->type() != CDBFieldType::BinaryBlob)
                put(record, column, field->columnText());
            else if (CDBLargeBlobMap* blobs = record.largeBlobs())
                field->setBlob((*blobs)[column]);
        }
    }
    // Set after the columns are stored, so the record ends up unmodified whatever the storing did
    // to the flag. A proxy without a field set gets here too and counts as read.
    record.setModified(false);
    record.setLoaded(true);
    return true;
}

// Works in one direction: a row that is not deleted, or a missing table, leaves an earlier
// deletion mark in place.
bool CDBRecordAccess::checkDeleted(CDBResultClone& record, CDBDataPtr& dataPointer) {
    CDBTableInterface* table = dataPointer.table();
    const bool deleted = table != nullptr && table->isDeleted();
    if (deleted)
        record.markDeleted();
    return deleted;
}

bool CDBRecordAccess::write(CDBResultClone& record, CDBDataPtr& dataPointer) {
    CDBTableInterfaceProxy* proxy = dataPointer.tableProxy();
    CDBTableInterface* table = dataPointer.table();
    // Checked before any field is assigned, so a false result means nothing was changed.
    if (proxy == nullptr || table == nullptr)
        return false;
    for (const auto& [column, value] : record) {
        CDBFieldInterface* field = proxy->field(column);
        // Columns the table does not know, or does not let be written, are skipped without a
        // failure.
        if (field == nullptr || !field->isWritable())
            continue;
        try {
            // The key is written as a signed 32-bit number, which a double holds exactly: 7
            // becomes 7.0 and 4294967295 becomes -1.0. It comes from primaryKey, so a malformed
            // key text meets the strict conversion there.
            if (column == CDBResultClone::keyColumn())
                field->assignDouble(static_cast<double>(static_cast<int32_t>(record.primaryKey())));
            else if (field->type() != CDBFieldType::BinaryBlob)
                field->assignText(value);
        } catch (CDBException<11>& e) {
            // Reported here because the record leads to the owner's facade. The rethrow ends the
            // write before the row reaches the table; other exceptions pass through unreported.
            reportToFacade(record, e);
            throw;
        }
    }
    // Blobs follow the plain columns and must be in their fields before writeRecord. One that is
    // not valid is passed over.
    if (CDBLargeBlobMap* blobs = record.largeBlobs()) {
        for (auto& [column, blob] : *blobs) {
            CDBFieldInterface* field = proxy->field(column);
            if (field != nullptr && blob.isValid())
                field->accept(*blob.get());
        }
    }
    // Zero means the row was written; any other result becomes an exception that carries the
    // record.
    if (table->writeRecord() != 0)
        throwException<CDBException<3>>(
            QEL_SITE, typeName<CDBResultClone>(), "CDBResultClone::_write",
            CMessage("Failed to write table record."), CMessage("The database write failed."),
            CException::Error, &record);
    // The flush step of this system always succeeds, so skipFlush changes nothing here.
    return true;
}

} // namespace qel
