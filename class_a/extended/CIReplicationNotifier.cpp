// class_a/extended/CIReplicationNotifier.cpp
#include "class_a/extended/CIReplicationNotifier.h"

namespace qel {

CIReplicationNotifier::~CIReplicationNotifier() = default;

bool CIReplicationNotifier::writesSharedClasses(CProtocolFamily) const {
    return true;
}

} // namespace qel
