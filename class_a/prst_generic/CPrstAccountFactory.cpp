// class_a/prst_generic/CPrstAccountFactory.cpp
#include "class_a/prst_generic/CPrstAccount.h"

namespace qel {

template class CPrstUserClassFactory<CPrstAccount>;

} // namespace qel
