// class_a/standard/CTaskRegistry.cpp
#include "class_a/standard/CTaskRegistry.h"

#include "class_a/standard/CException.h"
#include "platform/ThreadNumber.h"

namespace qel {

CTaskRegistry::~CTaskRegistry() = default;

void CTaskRegistry::registerTask(const std::string& name) {
    const uint32_t id = qel::platform::currentThreadNumber();
    if (_tasks.find(id) != _tasks.end())
        QEL_THROW(qel::CException, "CTaskRegistry::registerTask",
                  qel::CMessage("Failed to register thread %1 with name %2 in the task registry.")
                      << id << name,
                  qel::CMessage("Task already registered."));
    _tasks.emplace(id, name);
}

void CTaskRegistry::deregisterTask() {
    const uint32_t id = qel::platform::currentThreadNumber();
    const auto it = _tasks.find(id);
    if (it == _tasks.end())
        QEL_THROW(qel::CException, "CTaskRegistry::deregisterTask",
                  qel::CMessage("Failed to de-register thread %1 from the task registry.") << id,
                  qel::CMessage("Task not registered."));
    _tasks.erase(it);
}

std::string CTaskRegistry::taskName(uint32_t threadId) const {
    const auto it = _tasks.find(threadId);
    return it == _tasks.end() ? std::string("unregistered-task") : it->second;
}

} // namespace qel
