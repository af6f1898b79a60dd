// class_a/oodb_persistence/CPrstNoRecordException.cpp
#include "class_a/oodb_persistence/CPrstNoRecordException.h"

namespace qel {

CPrstNoRecordException::~CPrstNoRecordException() = default;

CException* CPrstNoRecordException::clone() const {
    return new CPrstNoRecordException(*this);
}

} // namespace qel
