// class_b/dhcp/dhcp_base/CFamilyTasks.h
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace qel {

/// At most one task per protocol family (4 and 6), with the count of the contexts that hold it;
/// the owner guards it with its own mutex.
template <class TASK> class CFamilyTasks {
public:
    struct Slot {
        std::shared_ptr<TASK> task;
        int32_t count = 0;
    };

    /// The slot of family 4 or 6; nullptr for any other.
    Slot* slot(int32_t family) { return family == 4 ? &_ipv4 : family == 6 ? &_ipv6 : nullptr; }
    std::shared_ptr<TASK> task(int32_t family) const {
        return family == 4 ? _ipv4.task : family == 6 ? _ipv6.task : nullptr;
    }
    int32_t count(int32_t family) const {
        return family == 4 ? _ipv4.count : family == 6 ? _ipv6.count : 0;
    }
    /// Whether no context holds a task of either family.
    bool unheld() const { return _ipv4.count == 0 && _ipv6.count == 0; }
    /// The tasks of the other families: the caller may be a task's own thread, which must never
    /// hold the last reference to its own task.
    std::vector<std::shared_ptr<TASK>> others(int32_t family) const {
        std::vector<std::shared_ptr<TASK>> tasks;
        if (_ipv4.task && family != 4)
            tasks.push_back(_ipv4.task);
        if (_ipv6.task && family != 6)
            tasks.push_back(_ipv6.task);
        return tasks;
    }
    /// Stops and drops the tasks still present.
    void stopAll() {
        for (Slot* slot : {&_ipv4, &_ipv6}) {
            if (slot->task) {
                slot->task->stop();
                slot->task.reset();
            }
        }
    }

private:
    Slot _ipv4;
    Slot _ipv6;
};

} // namespace qel
