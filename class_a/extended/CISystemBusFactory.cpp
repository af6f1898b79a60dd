// class_a/extended/CISystemBusFactory.cpp
#include "class_a/extended/CISystemBusFactory.h"

CISystemBusFactory::~CISystemBusFactory() = default;
