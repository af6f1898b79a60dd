// class_a/prst_generic/CPrstUnitOfWork.cpp
#include "class_a/prst_generic/CPrstUnitOfWork.h"

namespace qel {

// Hands a session's unit of work to the CPrstCommitWork member, whose lifetime is that of this
// object.
CPrstUnitOfWork::CPrstUnitOfWork(CPrstDBSession* session, const std::string& table)
    : _work(session, table) {}

CPrstUnitOfWork::~CPrstUnitOfWork() = default;

void CPrstUnitOfWork::done() {
    _work.done();
}

} // namespace qel
