// class_a/standard/CTaskRegistry.h
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace qel {

/// Which named task each running thread belongs to. Takes no lock: the process's registry is
/// reached only through a method-locked pointer.
class CTaskRegistry {
public:
    CTaskRegistry() = default;
    virtual ~CTaskRegistry();

    /// Enters the calling thread under the name; a thread registered already fails.
    void registerTask(const std::string& name);
    /// Removes the calling thread; a thread not registered fails.
    void deregisterTask();
    /// The name registered for the thread number, or "unregistered-task".
    std::string taskName(uint32_t threadId) const;

private:
    std::map<uint32_t, std::string> _tasks;
};

} // namespace qel
