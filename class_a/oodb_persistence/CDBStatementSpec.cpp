// class_a/oodb_persistence/CDBStatementSpec.cpp
#include "class_a/oodb_persistence/CDBStatementSpec.h"

namespace qel {

CDBStatementSpec::~CDBStatementSpec() = default;

const std::string& CDBStatementSpec::classRows() {
    static const std::string name("CLASS_ROWS");
    return name;
}

} // namespace qel
