// class_a/oodb_persistence/PrstColumnCopy.h
#pragma once

// A persistent class names the columns that both its copy constructor and its copyFrom take
// once, as a list macro LIST(X) applying X to each column member in declaration order:
//   Class(const Class& other) : Base(other) LIST(QEL_PRST_COPY_COLUMN) {}
// copies each column for the new record (value, dirty flag, registration with it), and
//   LIST(QEL_PRST_ASSIGN_COLUMN)
// in copyFrom takes each column's value, which leaves the column dirty.
#define QEL_PRST_COPY_COLUMN(column) , column(other.column, this)
#define QEL_PRST_ASSIGN_COLUMN(column) column = other.column;
