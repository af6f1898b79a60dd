// class_a/oodb/CDBFactoryEntry.cpp
#include "class_a/oodb/CDBFactoryEntry.h"

namespace qel {

CDBFactoryEntry::~CDBFactoryEntry() = default;

} // namespace qel
