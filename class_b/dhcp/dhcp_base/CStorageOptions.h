// class_b/dhcp/dhcp_base/CStorageOptions.h
#pragma once
#include "class_a/exp_eval/CExpression.h"
#include "class_b/dhcp/dhcp_base/CBooleanIO.h"
#include "class_b/dhcp/dhcp_base/CDNSNameIO.h"
#include "class_b/dhcp/dhcp_base/CEndpointIO.h"
#include "class_b/dhcp/dhcp_base/CExpressionIO.h"
#include "class_b/dhcp/dhcp_base/CFixedIO.h"
#include "class_b/dhcp/dhcp_base/CHexStoreIO.h"
#include "class_b/dhcp/dhcp_base/CIPAddressIO.h"
#include "class_b/dhcp/dhcp_base/CNumericIO.h"
#include "class_b/dhcp/dhcp_base/CProtoControlIO.h"
#include "class_b/dhcp/dhcp_base/CStorageOption.h"
#include "class_b/dhcp/dhcp_base/CStringIO.h"
#include "class_b/dhcp/dhcp_base/CSubEncodedIO.h"
#include "class_b/dhcp/dhcp_base/CTimeTIO.h"
#include "class_b/dhcp/dhcp_base/CTopEncodedIO.h"
#include "class_b/dhcp/dhcp_base/CVarbindIO.h"

namespace qel {

// The eighteen concrete option classes, one per data type code with a storage class; each is
// compiled once (CStorageOptions.cpp).
using COption8bit = CStorageOption<unsigned char, CNumericIO<unsigned char, 1>, 0>;
using COption16bit = CStorageOption<unsigned short, CNumericIO<unsigned short, 2>, 1>;
using COption24bit = CStorageOption<unsigned int, CNumericIO<unsigned int, 3>, 2>;
using COption32bit = CStorageOption<unsigned int, CNumericIO<unsigned int, 4>, 3>;
using COption64bit = CStorageOption<uint64_t, CNumericIO<uint64_t, 8>, 4>;
using COptionString = CStorageOption<std::string, CStringIO, 6>;
using COptionIPAddress = CStorageOption<qel::CIPAddress, CIPAddressIO, 7>;
using COptionBoolean = CStorageOption<bool, CBooleanIO, 8>;
using COptionTime = CStorageOption<qel::CTimeT, CTimeTIO, 9>;
using COptionByteSequence = CStorageOption<qel::CHexStore, CHexStoreIO<qel::CHexStore>, 10>;
using COptionSubEncoded = CStorageOption<COptionPtr, CSubEncodedIO, 11>;
using COptionTopEncoded = CStorageOption<COptionPtr, CTopEncodedIO, 12>;
using COptionDNSName = CStorageOption<std::string, CDNSNameIO, 13>;
using COptionExpression = CStorageOption<qel::CExpression, CExpressionIO, 14>;
using COptionControl = CStorageOption<unsigned char, CProtoControlIO, 15>;
using COptionFixedOffset = CStorageOption<COptionPtr, CFixedIO, 16>;
using COptionVarbind = CStorageOption<CVarbind, CVarbindIO, 17>;
using COptionEndpoint = CStorageOption<qel::CEndpoint, CEndpointIO, 18>;

// The extern declarations keep files that include this header from instantiating the classes
// themselves, which saves compile time and duplicate code. A new option class needs an alias
// above, a line here and the matching definition in CStorageOptions.cpp. The last argument is the
// COptionType code.
extern template class CStorageOption<unsigned char, CNumericIO<unsigned char, 1>, 0>;
extern template class CStorageOption<unsigned short, CNumericIO<unsigned short, 2>, 1>;
// C++ has no three-byte integer, so the values are held in an unsigned int and the converter's
// width argument of 3 sets this class apart from the 32-bit one, which has the same value type.
extern template class CStorageOption<unsigned int, CNumericIO<unsigned int, 3>, 2>;
extern template class CStorageOption<unsigned int, CNumericIO<unsigned int, 4>, 3>;
// The codes go from 4 to 6 here: UINT128 (5) has a name and a number in COptionType but no storage
// class in this list.
extern template class CStorageOption<uint64_t, CNumericIO<uint64_t, 8>, 4>;
extern template class CStorageOption<std::string, CStringIO, 6>;
extern template class CStorageOption<qel::CIPAddress, CIPAddressIO, 7>;
// The values are a std::vector<bool>, which packs its elements into bits. Indexing gives a proxy
// object, not a bool&, so code written for all value types must not bind a plain reference to an
// element.
extern template class CStorageOption<bool, CBooleanIO, 8>;
extern template class CStorageOption<qel::CTimeT, CTimeTIO, 9>;
extern template class CStorageOption<qel::CHexStore, CHexStoreIO<qel::CHexStore>, 10>;
// One of three classes whose values are options themselves (11, 12 and 16). They share a value
// type, so code that asks for the value list as COptionPtr works on each of them, while the
// converter decides how the members are encoded.
extern template class CStorageOption<COptionPtr, CSubEncodedIO, 11>;
extern template class CStorageOption<COptionPtr, CTopEncodedIO, 12>;
// The values are plain strings as for code 6, and only the converter and the code differ. Asking
// for a std::string value list therefore does not tell the two apart; the type code does.
extern template class CStorageOption<std::string, CDNSNameIO, 13>;
extern template class CStorageOption<qel::CExpression, CExpressionIO, 14>;
// The unsigned char is only there because the template needs a value type: CProtoControlIO neither
// stores nor writes values.
extern template class CStorageOption<unsigned char, CProtoControlIO, 15>;
extern template class CStorageOption<COptionPtr, CFixedIO, 16>;
extern template class CStorageOption<CVarbind, CVarbindIO, 17>;
// The highest code with a class, and also the upper bound that COptionType::typeName checks
// against.
extern template class CStorageOption<qel::CEndpoint, CEndpointIO, 18>;

} // namespace qel
