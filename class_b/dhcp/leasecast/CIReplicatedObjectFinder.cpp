// class_b/dhcp/leasecast/CIReplicatedObjectFinder.cpp
#include "class_b/dhcp/leasecast/CIReplicatedObjectFinder.h"

CIReplicatedObjectFinder::~CIReplicatedObjectFinder() = default;
