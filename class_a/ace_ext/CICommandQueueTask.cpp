// class_a/ace_ext/CICommandQueueTask.cpp
#include "class_a/ace_ext/CICommandQueueTask.h"

namespace qel {

// Supplies the defaults for tasks that neither take over delivered items nor cut a batch short.
CICommandQueueTask::~CICommandQueueTask() = default;

bool CICommandQueueTask::claimCommand(ACE_Event_Handler*, CReactorNotify::Item) {
    return false;
}

bool CICommandQueueTask::stopping() const {
    return false;
}

} // namespace qel
