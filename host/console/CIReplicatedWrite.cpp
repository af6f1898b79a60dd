// host/console/CIReplicatedWrite.cpp
#include "host/console/CIReplicatedWrite.h"

namespace qel::host {

CIReplicatedWrite::~CIReplicatedWrite() = default;

} // namespace qel::host
