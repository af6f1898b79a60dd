// class_a/oodb_persistence/CPrstProxyArgs.cpp
#include "class_a/oodb_persistence/CPrstProxyArgs.h"

namespace qel {

CPrstProxyArgs::~CPrstProxyArgs() = default;

} // namespace qel
