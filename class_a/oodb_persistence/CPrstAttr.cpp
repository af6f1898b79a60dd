// class_a/oodb_persistence/CPrstAttr.cpp
#include "class_a/oodb_persistence/CPrstAttr.inl"

namespace qel {

template class CPrstAttr<std::string>;
template class CPrstAttr<int32_t>;
template class CPrstAttr<uint32_t>;
template class CPrstAttr<bool>;
template class CPrstAttr<CTimeT>;
template class CPrstAttr<CHexStore>;
template class CPrstAttr<CIPAddress>;
template class CPrstAttr<int16_t>;
template class CPrstAttr<uint16_t>;
template class CPrstAttr<float>;
template class CPrstAttr<CAccessID>;
template class CPrstAttr<CDomainID>;
template class CPrstAttr<CAccessRights>;

} // namespace qel
