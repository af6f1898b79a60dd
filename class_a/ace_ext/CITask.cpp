// class_a/ace_ext/CITask.cpp
#include "class_a/ace_ext/CITask.h"

namespace qel {

CITask::~CITask() = default;

} // namespace qel
