// class_a/oodb/tests/support/StandardTagSpec.h
#pragma once
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb/CDBTagSpec.h"

#include <cstdint>

namespace qel::test {

/// The statement spec of a standard tag row for the table of the sequence number.
inline CDBTagSpec standardTagSpec(const CDBTagNames::StandardTag& row, int32_t tableSeqNr) {
    CDBTagSpec spec;
    spec.setTag(row.tag);
    spec.setArgNames(row.argNames);
    spec.setArgTypes(row.argTypes);
    spec.setStatement(row.statement);
    spec.setAccessKind(row.accessKind);
    spec.setTextMode(row.textMode);
    spec.setStatementKind(row.statementKind);
    spec.setCursorNumber(row.cursorNumber);
    spec.setTableSeqNr(tableSeqNr);
    return spec;
}

} // namespace qel::test
