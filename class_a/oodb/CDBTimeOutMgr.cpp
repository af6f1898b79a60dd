// class_a/oodb/CDBTimeOutMgr.cpp
#include "class_a/oodb/CDBTimeOutMgr.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CGuard.h"
#include "class_a/standard/CNRMutex.h"

namespace qel {

namespace {

struct Shared {
    CNRMutex mutex;
    std::unique_ptr<CDBTimeOutMgr::Task> task;
    int32_t openCount = 0;
};

Shared& shared() {
    static Shared state;
    return state;
}

} // namespace

const std::string& CDBTimeOutMgr::taskName() {
    static const std::string name("db-timeout-manager");
    return name;
}

CDBTimeOutMgr::~CDBTimeOutMgr() = default;

std::unique_ptr<CDBTimeOutMgr::Task> CDBTimeOutMgr::_makeTask() {
    return std::make_unique<Task>(nullptr, taskName(), 1);
}

void CDBTimeOutMgr::open() {
    Shared& s = shared();
    CGuard<CNRMutex> guard(s.mutex);
    if (!s.task) {
        std::unique_ptr<Task> task = _makeTask();
        if (task->run() != 0) {
            task->stop();
            // The published error catalogue gives this method text.
            QEL_THROW(CException, "CDBTimeoutMgr::open",
                      CMessage("Failed to initialize timeout manager."),
                      CMessage("Task failed to run."));
        }
        s.task = std::move(task);
    }
    ++s.openCount;
}

void CDBTimeOutMgr::close() {
    Shared& s = shared();
    CGuard<CNRMutex> guard(s.mutex);
    if (s.openCount <= 0)
        return;
    if (--s.openCount == 0 && s.task) {
        s.task->stop();
        s.task.reset();
    }
}

ACE_Reactor* CDBTimeOutMgr::reactor() const {
    Shared& s = shared();
    CGuard<CNRMutex> guard(s.mutex);
    return s.task ? s.task->reactor() : nullptr;
}

int32_t CDBTimeOutMgr::openCount() {
    Shared& s = shared();
    CGuard<CNRMutex> guard(s.mutex);
    return s.openCount;
}

size_t CDBTimeOutMgr::threadCount() {
    Shared& s = shared();
    CGuard<CNRMutex> guard(s.mutex);
    return s.task ? s.task->thr_count() : 0;
}

} // namespace qel
