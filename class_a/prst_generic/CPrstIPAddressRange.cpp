// class_a/prst_generic/CPrstIPAddressRange.cpp
#include "class_a/prst_generic/CPrstIPAddressRange.h"
#include "class_a/oodb_persistence/CIPersistentObject.inl"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"

namespace qel {

// Keeps an address range in two persistent attributes, one for each named column. The constructors
// that take a class name make a new range with starting values; those that take an identity pass
// no values, so the attributes are left to load from the row. The text form is parsed into local
// addresses first and then handed to both attributes.
CPrstIPAddressRange::CPrstIPAddressRange(CPrstContext* context, const std::string& className,
                                         const std::string& table,
                                         const std::string& firstColumn,
                                         const std::string& lastColumn, bool persistent)
    : CPrstIPAddressRange(context, className, table, firstColumn, lastColumn, CIPAddress(255),
                          CIPAddress(255), persistent) {}

// The attributes are given this object as their owner, which works because both bases are
// constructed before any member.
CPrstIPAddressRange::CPrstIPAddressRange(CPrstContext* context, const std::string& className,
                                         const std::string& table,
                                         const std::string& firstColumn,
                                         const std::string& lastColumn, const CIPAddress& first,
                                         const CIPAddress& last, bool persistent)
    : CIPersistentObject(context, className, false, table, table, persistent),
      _first(firstColumn, CDBFieldType::dbTypeIPAddress(), table, first, this),
      _last(lastColumn, CDBFieldType::dbTypeIPAddress(), table, last, this) {}

CPrstIPAddressRange::CPrstIPAddressRange(CPrstContext* context, const std::string& table,
                                         const std::string& firstColumn,
                                         const std::string& lastColumn, const CPrstID& id,
                                         bool persistent)
    : CIPersistentObject(context, id, table, persistent),
      _first(firstColumn, CDBFieldType::dbTypeIPAddress(), table, this),
      _last(lastColumn, CDBFieldType::dbTypeIPAddress(), table, this) {}

CPrstIPAddressRange::CPrstIPAddressRange(CPrstController* controller, const std::string& table,
                                         const std::string& firstColumn,
                                         const std::string& lastColumn, const CPrstID& id)
    : CIPersistentObject(controller, id, table, true),
      _first(firstColumn, CDBFieldType::dbTypeIPAddress(), table, this),
      _last(lastColumn, CDBFieldType::dbTypeIPAddress(), table, this) {}

CPrstIPAddressRange::~CPrstIPAddressRange() = default;

const std::string& CPrstIPAddressRange::prstClassName() {
    static const std::string name("CPrstIPAddressRange");
    return name;
}

void CPrstIPAddressRange::string(const std::string& text) {
    CIPAddress first(255);
    CIPAddress last(255);
    const size_t dash = text.find('-');
    if (dash == std::string::npos) {
        first.string(text);
        last = first;
    } else {
        first.string(text.substr(0, dash));
        last.string(text.substr(dash + 1));
    }
    // Both attributes are set only after both texts have parsed; setting first earlier would leave
    // half a new range when the last address is bad.
    _first.value(first);
    _last.value(last);
}

// Being const, this picks the const accessors, which read value(); the other overloads go through
// modify(). A range of one address is still written with both ends, and that text parses back to
// the same range.
std::string CPrstIPAddressRange::string() const {
    return first().string() + "-" + last().string();
}

// Matches the extern template in the header; the .inl included above supplies the bodies, and
// other files link against this instantiation.
template class CIPersistentObject<CPrstIPAddressRange>;

} // namespace qel
