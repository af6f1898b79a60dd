// class_a/prst_generic/CPrstIPAddress.cpp
#include "class_a/prst_generic/CPrstIPAddress.h"
#include "class_a/oodb_persistence/CIPersistentObject.inl"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"

namespace qel {

namespace {
const std::string& table() {
    return CPrstIPAddress::addressTable();
}
} // namespace

#define QEL_IP_ADDRESS_NEW(address)                                                                \
    _address("ADDR", CDBFieldType::dbTypeIPAddress(), table(), address, this),                    \
        _srcPk("SRC_PK", CDBFieldType::dbTypeLong(), table(), int32_t(-1), this),                 \
        _srcTable("SRC_TABLE", CDBFieldType::dbTypeString(), table(), std::string(), this)
#define QEL_IP_ADDRESS_STORED                                                                      \
    _address("ADDR", CDBFieldType::dbTypeIPAddress(), table(), this),                             \
        _srcPk("SRC_PK", CDBFieldType::dbTypeLong(), table(), this),                              \
        _srcTable("SRC_TABLE", CDBFieldType::dbTypeString(), table(), this)

CPrstIPAddress::CPrstIPAddress(CPrstContext* context, bool persistent)
    : CIPersistentObject(context, prstClassName(), false, table(), table(), persistent),
      QEL_IP_ADDRESS_NEW(CIPAddress(255)) {}

CPrstIPAddress::CPrstIPAddress(CPrstContext* context, const CIPAddress& address,
                               bool persistent)
    : CIPersistentObject(context, prstClassName(), false, table(), table(), persistent),
      QEL_IP_ADDRESS_NEW(address) {}

CPrstIPAddress::CPrstIPAddress(CPrstContext* context, const CPrstID& id, bool persistent)
    : CIPersistentObject(context, id, table(), persistent), QEL_IP_ADDRESS_STORED {}

CPrstIPAddress::CPrstIPAddress(CPrstController* controller, const CPrstID& id, int)
    : CIPersistentObject(controller, id, table(), true), QEL_IP_ADDRESS_STORED {}

#undef QEL_IP_ADDRESS_STORED
#undef QEL_IP_ADDRESS_NEW

CPrstIPAddress::~CPrstIPAddress() = default;

const std::string& CPrstIPAddress::prstClassName() {
    static const std::string name("CPrstIPAddress");
    return name;
}

const std::string& CPrstIPAddress::addressTable() {
    static const std::string name("qel_address");
    return name;
}

CPrstIPAddress& CPrstIPAddress::assign(const CPrstIPAddress& other) {
    if (&other != this) {
        setAddress(other.address());
        setSrcPk(other.srcPk());
        setSrcTable(other.srcTable());
    }
    return *this;
}

void CPrstIPAddress::string(const std::string& text) {
    CIPAddress parsed(255);
    parsed.string(text);
    setAddress(parsed);
}

CPrstIPAddress* CPrstIPAddress::_newInstance(const CPrstID& id, bool persistent) {
    auto* made = new CPrstIPAddress(context(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstIPAddress* CPrstIPAddress::_newInstance(bool persistent) {
    return new CPrstIPAddress(context(), persistent);
}

template class CIPersistentObject<CPrstIPAddress>;

} // namespace qel
