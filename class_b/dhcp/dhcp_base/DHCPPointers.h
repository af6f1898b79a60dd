// class_b/dhcp/dhcp_base/DHCPPointers.h
#pragma once
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CSTOwnerPolicy.h"

namespace qel {

// The smart pointers in which the DHCP model's objects travel. An option tree belongs to one
// thread at a time, so its pointers count without a lock; the catalogues, the factory and the
// evaluator are shared by every thread that handles packets and count under a lock.

class COption;
class COptionAttributes;
class COptionFactory;
class COptionLookup;
class CVendorAttributes;
class CVendorLookup;
class CExpEval;

using COptionPtr = qel::CGeneralPtr<COption, qel::CSTOwnerPolicy>;
using COptionAttributesPtr = qel::CGeneralPtr<COptionAttributes>;
using COptionLookupPtr = qel::CGeneralPtr<COptionLookup>;
using CVendorAttributesPtr = qel::CGeneralPtr<CVendorAttributes>;
using CVendorLookupPtr = qel::CGeneralPtr<CVendorLookup>;
using COptionFactoryPtr = qel::CGeneralPtr<COptionFactory>;
using CExpEvalPtr = qel::CGeneralPtr<qel::CExpEval>;

} // namespace qel
