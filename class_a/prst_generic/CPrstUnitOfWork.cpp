// class_a/prst_generic/CPrstUnitOfWork.cpp
#include "class_a/prst_generic/CPrstUnitOfWork.h"

#include "class_a/oodb_persistence/CIDBFacade.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"

namespace qel {

CPrstUnitOfWork::CPrstUnitOfWork(CPrstDBSession* session, const std::string& table)
    : _session(session), _table(table) {
    _session->facade()->beforeTableWork(_table, 0, false);
}

CPrstUnitOfWork::~CPrstUnitOfWork() {
    if (!_open)
        return;
    try {
        _session->facade()->afterTableFailure(_table);
    } catch (...) {
        // A rollback that fails leaves nothing written either.
    }
}

void CPrstUnitOfWork::done() {
    _open = false;
    _session->facade()->signalTable(_table, 2);
}

} // namespace qel
