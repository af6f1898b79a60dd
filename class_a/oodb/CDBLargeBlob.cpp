// class_a/oodb/CDBLargeBlob.cpp
#include "class_a/oodb/CDBLargeBlob.h"

namespace qel {

CDBLargeBlob::~CDBLargeBlob() = default;

} // namespace qel
