// class_a/oodb/CDBTransMetaFactory.cpp
#include "class_a/oodb/CDBTransMetaFactory.h"

namespace qel {

CDBTransMetaFactory::~CDBTransMetaFactory() = default;

} // namespace qel
