// class_a/oodb/CDBForeignKeyClass.cpp
#include "class_a/oodb/CDBForeignKeyClass.h"

namespace qel {

// Defines the virtual destructor; the three strings free themselves.
CDBForeignKeyClass::~CDBForeignKeyClass() = default;

} // namespace qel
