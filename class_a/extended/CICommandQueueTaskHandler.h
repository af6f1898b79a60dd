// class_a/extended/CICommandQueueTaskHandler.h
#pragma once
#include "class_a/ace_ext/CReactorNotify.h"

#include <ace/Event_Handler.h>

namespace qel {

class CICommandQueueTask;

/// The part of a command channel that runs delivered commands for its task.
class CICommandQueueTaskHandler : public ACE_Event_Handler {
public:
    /// The task is not owned.
    explicit CICommandQueueTaskHandler(CICommandQueueTask* task);
    ~CICommandQueueTaskHandler() override;

    /// Runs one delivered item on the calling (task) thread; the base does nothing.
    virtual void execute(CReactorNotify::Item item);

protected:
    CICommandQueueTask* _task() const { return _owner; }

private:
    CICommandQueueTask* _owner;
};

} // namespace qel
