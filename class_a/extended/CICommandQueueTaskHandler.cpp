// class_a/extended/CICommandQueueTaskHandler.cpp
#include "class_a/extended/CICommandQueueTaskHandler.h"

namespace qel {

CICommandQueueTaskHandler::CICommandQueueTaskHandler(CICommandQueueTask* task) : _owner(task) {}

CICommandQueueTaskHandler::~CICommandQueueTaskHandler() = default;

void CICommandQueueTaskHandler::execute(CReactorNotify::Item) {}

} // namespace qel
