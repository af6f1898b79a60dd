// class_a/oodb_persistence/CPrstAttr.cpp
#include "class_a/oodb_persistence/CPrstAttr.h"

namespace qel {

template class CPrstAttr<std::string>;
template class CPrstAttr<int32_t>;
template class CPrstAttr<uint32_t>;
template class CPrstAttr<bool>;
template class CPrstAttr<CTimeT>;
template class CPrstAttr<CHexStore>;
template class CPrstAttr<CIPAddress>;

} // namespace qel
