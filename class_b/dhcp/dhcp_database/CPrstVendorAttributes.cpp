// class_b/dhcp/dhcp_database/CPrstVendorAttributes.cpp
#include "class_b/dhcp/dhcp_database/CPrstVendorAttributes.h"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

#include "class_a/extended/CQuerySpec.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CDHCPRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPController.h"

#include <map>

namespace qel {

namespace {

const char* const kSet = "CPrstVendorAttributes::string";
const std::string kFailed = "Failed to set a vendor attributes record from text.";

qel::CPrstContext* prst(CPrstDHCPContext* context) {
    return context == nullptr ? nullptr : &context->prstContext();
}

} // namespace

template <class... BASE_ARGS>
CPrstVendorAttributes::CPrstVendorAttributes(std::in_place_t, CPrstDHCPContext* context,
                                             BASE_ARGS&&... base)
    : CPersistentSecuredObject(std::forward<BASE_ARGS>(base)...), _dhcpContext(context),
      _vid("VID", CDBFieldType::dbTypeCObject(), vendorsTable(context), CVendorID(0x7FFFFFFF),
           this),
      _vclass("VCLASS", CDBFieldType::dbTypeString(), vendorsTable(context), std::string(), this),
      _vname("VNAME", CDBFieldType::dbTypeString(), vendorsTable(context), std::string(), this),
      _description("DESCRIPTION", CDBFieldType::dbTypeString(), vendorsTable(context),
                   std::string(), this) {}

CPrstVendorAttributes::CPrstVendorAttributes(CPrstDHCPContext* context, bool persistent)
    : CPrstVendorAttributes(std::in_place, context, prst(context), prstClassName(), false,
                            vendorsTable(context), vendorsTable(context), persistent) {}

CPrstVendorAttributes::CPrstVendorAttributes(CPrstDHCPContext* context, const qel::CPrstID& id,
                                             bool persistent)
    : CPrstVendorAttributes(std::in_place, context, prst(context), id, vendorsTable(context),
                            persistent) {}

CPrstVendorAttributes::CPrstVendorAttributes(qel::CPrstController* controller,
                                             const qel::CPrstID& id, int)
    : CPrstVendorAttributes(std::in_place, CPrstDHCPController::dhcpContextOf(controller),
                            controller, id,
                            vendorsTable(CPrstDHCPController::dhcpContextOf(controller)), true) {}

CPrstVendorAttributes::CPrstVendorAttributes(const CPrstVendorAttributes& other)
    : CVendorAttributes(other), CPersistentSecuredObject(other), _dhcpContext(other._dhcpContext),
      _vid(other._vid, this), _vclass(other._vclass, this), _vname(other._vname, this),
      _description(other._description, this) {}

CPrstVendorAttributes::~CPrstVendorAttributes() = default;

const std::string& CPrstVendorAttributes::prstClassName() {
    static const std::string name("CPrstVendorAttributes");
    return name;
}

const std::string& CPrstVendorAttributes::objectTypeName() {
    static const std::string name("vendor_class");
    return name;
}

const std::string& CPrstVendorAttributes::vendorsTableBase() {
    static const std::string name("dhcp_vendor_attr");
    return name;
}

std::string CPrstVendorAttributes::vendorsTable(const CPrstDHCPContext* context) {
    return vendorsTableBase() + (context == nullptr ? "" : context->protocolFamily().text());
}

// Writing through the reference is not seen by the column: it is marked changed at once.
std::string& CPrstVendorAttributes::vendorClass() {
    _vclass.setDirty(true);
    return _vclass.value();
}

std::string& CPrstVendorAttributes::vendorName() {
    _vname.setDirty(true);
    return _vname.value();
}

void CPrstVendorAttributes::string(const std::string& text) {
    const CStringMap map(text);
    CDHCPRecordText::readOID(*this, map, kSet, kFailed);
    CDHCPRecordText::readDomains(*this, map);
    CDHCPRecordText::readModTime(*this, map, kSet, kFailed);
    CVendorAttributes::string(text);
}

std::string CPrstVendorAttributes::string() const {
    CStringMap map(CVendorAttributes::string());
    CDHCPRecordText::writeCommon(*this, map);
    return CDHCPRecordText::join(map, "CPrstVendorAttributes::string",
                                 "Cannot write a vendor attributes record as text.");
}

std::string CPrstVendorAttributes::sqlColumn(const std::string& attribute) const {
    static const std::map<std::string, std::string> columns = {
        {"vendor_id", "T.VID"},     {"vendor_class", "T.VCLASS"},
        {"vendor_name", "T.VNAME"}, {"description", "T.DESCRIPTION"},
        {"oid", "T.OID"},           {"mod_time", "T.MOD_TIME"}};
    const auto found = columns.find(attribute);
    if (found == columns.end())
        QEL_THROW(qel::CException, "CPrstVendorAttributes::sqlColumn",
                  CMessage("Cannot translate attribute '%1' of a vendor attributes record.")
                      << attribute,
                  CMessage("No such attribute."));
    return found->second;
}

qel::CGeneralPtr<qel::CQuerySpec> CPrstVendorAttributes::querySpec() const {
    qel::CGeneralPtr<qel::CQuerySpec> spec(new qel::CQuerySpec(133));
    spec.get()->add("VID", vendorId().string());
    return spec;
}

CPrstVendorAttributes* CPrstVendorAttributes::_newInstance(const qel::CPrstID& id,
                                                           bool persistent) {
    auto* made = new CPrstVendorAttributes(_dhcpContext, id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstVendorAttributes* CPrstVendorAttributes::_newInstance(bool persistent) {
    return new CPrstVendorAttributes(_dhcpContext, persistent);
}

CPrstVendorAttributes::ObjectListPtr
CPrstVendorAttributes::selectByClass(const std::string& vendorClass, int32_t count) {
    CStringMap arguments(false);
    arguments["VCLASS"] = vendorClass;
    return fastSelect("vclass.vclass", arguments, qel::kPrstInstanceMode, qel::kPrstDBMode, count);
}

CPrstVendorAttributes::ObjectListPtr CPrstVendorAttributes::selectByVendorID(const CVendorID& id,
                                                                             int32_t count) {
    CStringMap arguments(false);
    arguments["VID"] = id.string();
    return fastSelect("vclass.vid", arguments, qel::kPrstInstanceMode, qel::kPrstDBMode, count);
}

qel::CGeneralPtr<CVendorAttributes>
CPrstVendorAttributes::toVendorAttributes(const CVendorAttributes& from) {
    qel::CGeneralPtr<CVendorAttributes> made(new CVendorAttributes());
    made.get()->setVendorId(from.vendorId());
    made.get()->setVendorClass(from.vendorClass());
    made.get()->setVendorName(from.vendorName());
    made.get()->setDescription(from.description());
    return made;
}

void CPrstVendorAttributes::fromVendorAttributes(CVendorAttributes& to,
                                                 qel::CGeneralPtr<CVendorAttributes> from) {
    to.setVendorId(from.get()->vendorId());
    to.setVendorClass(from.get()->vendorClass());
    to.setVendorName(from.get()->vendorName());
    to.setDescription(from.get()->description());
}

template class CIPersistentObject<CPrstVendorAttributes>;
template class CFirstClassObject<CPrstVendorAttributes>;
template class CPersistentSecuredObject<CPrstVendorAttributes>;

} // namespace qel
