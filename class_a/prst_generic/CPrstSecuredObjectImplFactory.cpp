// class_a/prst_generic/CPrstSecuredObjectImplFactory.cpp
#include "class_a/prst_generic/CPrstSecuredObjectImpl.h"

namespace qel {

template class CPrstUserClassFactory<CPrstSecuredObjectImpl>;

} // namespace qel
