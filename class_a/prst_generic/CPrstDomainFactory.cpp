// class_a/prst_generic/CPrstDomainFactory.cpp
#include "class_a/prst_generic/CPrstDomain.h"

namespace qel {

template class CPrstUserClassFactory<CPrstDomain>;

} // namespace qel
