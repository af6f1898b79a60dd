// class_b/dhcp/dhcp_base/CStorageOptions.cpp
#include "class_b/dhcp/dhcp_base/CStorageOptions.h"
#include "class_b/dhcp/dhcp_base/CStorageOption.inl"

namespace qel {

// These instantiations emit the member code once for the whole program, from the definitions in
// the .inl included above. Each must have the same three arguments as its alias and extern
// declaration in the header; an extern declaration without its partner here ends in unresolved
// symbols at link time.
template class CStorageOption<unsigned char, CNumericIO<unsigned char, 1>, 0>;
template class CStorageOption<unsigned short, CNumericIO<unsigned short, 2>, 1>;
template class CStorageOption<unsigned int, CNumericIO<unsigned int, 3>, 2>;
template class CStorageOption<unsigned int, CNumericIO<unsigned int, 4>, 3>;
template class CStorageOption<uint64_t, CNumericIO<uint64_t, 8>, 4>;
template class CStorageOption<std::string, CStringIO, 6>;
template class CStorageOption<qel::CIPAddress, CIPAddressIO, 7>;
template class CStorageOption<bool, CBooleanIO, 8>;
template class CStorageOption<qel::CTimeT, CTimeTIO, 9>;
template class CStorageOption<qel::CHexStore, CHexStoreIO<qel::CHexStore>, 10>;
// With COptionPtr as value type, isContainer is true, as it also is for codes 12 and 16.
template class CStorageOption<COptionPtr, CSubEncodedIO, 11>;
template class CStorageOption<COptionPtr, CTopEncodedIO, 12>;
template class CStorageOption<std::string, CDNSNameIO, 13>;
template class CStorageOption<qel::CExpression, CExpressionIO, 14>;
// Shares its value type with code 0; the converter and code make it a separate class.
template class CStorageOption<unsigned char, CProtoControlIO, 15>;
template class CStorageOption<COptionPtr, CFixedIO, 16>;
template class CStorageOption<CVarbind, CVarbindIO, 17>;
template class CStorageOption<qel::CEndpoint, CEndpointIO, 18>;

} // namespace qel
