// class_b/dhcp/dhcp_database/CPrstOptionAttributes.cpp
#include "class_b/dhcp/dhcp_database/CPrstOptionAttributes.h"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

#include "class_a/extended/CQuerySpec.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CDHCPRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPController.h"

#include <cstdint>
#include <map>

namespace qel {

namespace {

const char* const kSet = "CPrstOptionAttributes::string";
const std::string kFailed = "Failed to set an option attributes record from text.";

qel::CPrstContext* prst(CPrstDHCPContext* context) {
    return context == nullptr ? nullptr : &context->prstContext();
}

} // namespace

// New records start with the plain definition defaults.
template <class MAKE_ELEMENT, class... BASE_ARGS>
CPrstOptionAttributes::CPrstOptionAttributes(std::in_place_t, CPrstDHCPContext* context,
                                             MAKE_ELEMENT makeElement, BASE_ARGS&&... base)
    : CPersistentSecuredObject(std::forward<BASE_ARGS>(base)...), _dhcpContext(context),
      _tagPath("TAGPATH", CDBFieldType::dbTypeCObject(), optionsTable(context),
               CTagPath(COptionAttributes::kUnknownTag), this),
      _type("DATA_TYPE", CDBFieldType::dbTypeCObject(), optionsTable(context),
            COptionType(COptionType::UNKNOWN), this),
      _name("NAME", CDBFieldType::dbTypeString(), optionsTable(context), std::string(), this),
      _class("OCLASS", CDBFieldType::dbTypeString(), optionsTable(context), std::string(), this),
      _inputEncoding("INPUT_ENCODING", CDBFieldType::dbTypeInt32(), optionsTable(context),
                     int32_t(-1), this),
      _outputEncoding("OUTPUT_ENCODING", CDBFieldType::dbTypeInt32(), optionsTable(context),
                      int32_t(-1), this),
      _userDefinable("USER_DEFINABLE", CDBFieldType::dbTypeCObject(), optionsTable(context),
                     CUserDefinable(CUserDefinable::DISALLOWED), this),
      _description("DESCRIPTION", CDBFieldType::dbTypeString(), optionsTable(context),
                   std::string(), this),
      _maxInstances("MAX_INSTANCES", CDBFieldType::dbTypeUInt32(), optionsTable(context),
                    uint32_t(1), this),
      _vendorID("VENDOR_ID", CDBFieldType::dbTypeCObject(), optionsTable(context), CVendorID(0),
                this),
      _vendorOro("VENDOR_ORO", CDBFieldType::dbTypeBool(), optionsTable(context), false, this),
      _contextVendorID("CONTEXT_VENDORID", CDBFieldType::dbTypeString(), optionsTable(context),
                       std::string(), this),
      _element("ELEMENT_ATTR_REF", optionsTable(context), makeElement(context), this, true),
      _fixedOffsets("FIXED_OFFSETS", CDBFieldType::dbTypeCObject(), optionsTable(context),
                    CFixedOffsetStorage(), this),
      _defaultValue("DEFAULT_VALUE", CDBFieldType::dbTypeString(), optionsTable(context),
                    std::string(), this) {
    _element.setCascade(true);
}

CPrstOptionAttributes::CPrstOptionAttributes(CPrstDHCPContext* context, bool persistent)
    : CPrstOptionAttributes(
          std::in_place, context,
          [this](CPrstDHCPContext* dhcp) { return _newElement(dbSession(), dhcp); }, prst(context),
          prstClassName(), false, optionsTable(context), optionsTable(context), persistent) {
    _element.markForCommit();
}

CPrstOptionAttributes::CPrstOptionAttributes(CPrstDHCPContext* context, const qel::CPrstID& id,
                                             bool persistent)
    : CPrstOptionAttributes(std::in_place, context, _elementID, prst(context), id,
                            optionsTable(context), persistent) {}

CPrstOptionAttributes::CPrstOptionAttributes(qel::CPrstController* controller,
                                             const qel::CPrstID& id, int)
    : CPrstOptionAttributes(std::in_place, CPrstDHCPController::dhcpContextOf(controller),
                            _elementID, controller, id,
                            optionsTable(CPrstDHCPController::dhcpContextOf(controller)), true) {}

CPrstOptionAttributes::CPrstOptionAttributes(const CPrstOptionAttributes& other)
    : COptionAttributes(other), CPersistentSecuredObject(other), _dhcpContext(other._dhcpContext),
      _tagPath(other._tagPath, this), _type(other._type, this), _name(other._name, this),
      _class(other._class, this), _inputEncoding(other._inputEncoding, this),
      _outputEncoding(other._outputEncoding, this), _userDefinable(other._userDefinable, this),
      _description(other._description, this), _maxInstances(other._maxInstances, this),
      _vendorID(other._vendorID, this), _vendorOro(other._vendorOro, this),
      _contextVendorID(other._contextVendorID, this),
      _element("ELEMENT_ATTR_REF", optionsTable(other._dhcpContext),
               _newElement(dbSession(), other._dhcpContext), this, true),
      _fixedOffsets(other._fixedOffsets, this), _defaultValue(other._defaultValue, this) {
    _element.setCascade(true);
    _element.markForCommit();
    if (other._element.pointer().get() != nullptr || other._element.value() >= 0)
        _elements().assign(other._elements());
}

CPrstOptionAttributes::~CPrstOptionAttributes() = default;

const std::string& CPrstOptionAttributes::prstClassName() {
    static const std::string name("CPrstOptionAttributes");
    return name;
}

const std::string& CPrstOptionAttributes::objectTypeName() {
    static const std::string name("option");
    return name;
}

const std::string& CPrstOptionAttributes::optionsTableBase() {
    static const std::string name("dhcp_option_attr");
    return name;
}

std::string CPrstOptionAttributes::optionsTable(const CPrstDHCPContext* context) {
    return optionsTableBase() + (context == nullptr ? "" : context->protocolFamily().text());
}

CPrstElementAttributes* CPrstOptionAttributes::_newElement(qel::CPrstDBSession* session,
                                                           const CPrstDHCPContext* context) {
    return qel::CPrstUserClassFactory<CPrstElementAttributes>(session).createNew(
        CPrstElementAttributes::prstClassName(), CPrstElementAttributes::elementsTable(context), 0,
        nullptr);
}

qel::CPrstID CPrstOptionAttributes::_elementID(const CPrstDHCPContext* context) {
    return qel::CPrstID(CPrstElementAttributes::prstClassName(), 0,
                        qel::CPrstSimpleID(CPrstElementAttributes::elementsTable(context), -1));
}

void CPrstOptionAttributes::_postConstruction(int32_t flag) {
    if (_sequenceNumber() < 0 && _element.pointer().get() == nullptr) {
        _element = _newElement(dbSession(), _dhcpContext);
        _element.markForCommit();
    }
    CPersistentSecuredObject::_postConstruction(flag);
}

// A reference handed out may be written through: the column is marked changed at once.
CTagPath& CPrstOptionAttributes::tagPath() {
    _tagPath.setDirty(true);
    return _tagPath.value();
}

COptionType& CPrstOptionAttributes::type() {
    _type.setDirty(true);
    return _type.value();
}

CUserDefinable& CPrstOptionAttributes::userDefinable() {
    _userDefinable.setDirty(true);
    return _userDefinable.value();
}

CFixedOffsetStorage& CPrstOptionAttributes::fixedOffsets() {
    _fixedOffsets.setDirty(true);
    return _fixedOffsets.value();
}

CPrstElementAttributes& CPrstOptionAttributes::_elements() const {
    return *(*_element.operator->());
}

CElementAttributes& CPrstOptionAttributes::elementAttributes() {
    return _elements();
}

const CElementAttributes& CPrstOptionAttributes::elementAttributes() const {
    return _elements();
}

void CPrstOptionAttributes::setElementReference(const ElementPtr& pointer) {
    _element = pointer;
}

void CPrstOptionAttributes::string(const std::string& text) {
    CStringMap map(text);
    CDHCPRecordText::readOID(*this, map, kSet, kFailed);
    CDHCPRecordText::readDomains(*this, map);
    CDHCPRecordText::readModTime(*this, map, kSet, kFailed);
    for (const char* key : {"oid", "mod_time"})
        map.erase(key);
    CDHCPRecordText::eraseDomainKeys(map);
    COptionAttributes::string(map.join("\n", true, ""));
    // An option code is as wide as the family's tags; a negative tag names a header field.
    const int family = _dhcpContext == nullptr ? 0 : _dhcpContext->family().value();
    const int largest = family == 4 ? 255 : family == 6 ? 65535 : INT32_MAX;
    const auto code = static_cast<int32_t>(tagPath().depth() > 0 ? tagPath()[0] : 0);
    if (code > largest)
        QEL_THROW(qel::CException, kSet, CMessage(kFailed),
                  CMessage("Option code %1 of tag path '%2' is larger than %3, the family's "
                           "largest.")
                      << static_cast<int>(code) << tagPath().string() << largest);
}

std::string CPrstOptionAttributes::string() const {
    CStringMap map(COptionAttributes::string());
    CDHCPRecordText::writeCommon(*this, map);
    return CDHCPRecordText::join(map, "CPrstOptionAttributes::string",
                                 "Cannot write an option attributes record as text.");
}

std::string CPrstOptionAttributes::sqlColumn(const std::string& attribute) const {
    static const std::map<std::string, std::string> columns = {
        {"class", "T.OCLASS"},
        {"type", "T.DATA_TYPE"},
        {"input_type_encoding_value", "T.INPUT_ENCODING"},
        {"output_type_encoding_value", "T.OUTPUT_ENCODING"},
        {"context_vendor_id", "T.CONTEXT_VENDORID"},
        {"tagpath", "T.TAGPATH"},
        {"name", "T.NAME"},
        {"user_definable", "T.USER_DEFINABLE"},
        {"description", "T.DESCRIPTION"},
        {"max_instances", "T.MAX_INSTANCES"},
        {"vendor_id", "T.VENDOR_ID"},
        {"vendor_oro", "T.VENDOR_ORO"},
        {"fixed_offsets", "T.FIXED_OFFSETS"},
        {"default_value", "T.DEFAULT_VALUE"},
        {"oid", "T.OID"},
        {"mod_time", "T.MOD_TIME"},
    };
    const auto found = columns.find(attribute);
    if (found == columns.end())
        QEL_THROW(qel::CException, "CPrstOptionAttributes::sqlColumn",
                  CMessage("Cannot translate attribute '%1' of an option attributes record.")
                      << attribute,
                  CMessage("No such attribute."));
    return found->second;
}

qel::CGeneralPtr<qel::CQuerySpec> CPrstOptionAttributes::querySpec() const {
    qel::CGeneralPtr<qel::CQuerySpec> spec(new qel::CQuerySpec(132));
    spec.get()->add("TAGPATH", tagPath().string());
    spec.get()->add("VENDOR_ID", vendorID().string());
    return spec;
}

CPrstOptionAttributes* CPrstOptionAttributes::_newInstance(const qel::CPrstID& id,
                                                           bool persistent) {
    auto* made = new CPrstOptionAttributes(_dhcpContext, id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstOptionAttributes* CPrstOptionAttributes::_newInstance(bool persistent) {
    return new CPrstOptionAttributes(_dhcpContext, persistent);
}

CPrstOptionAttributes::ObjectListPtr CPrstOptionAttributes::selectByTagPath(const CTagPath& path,
                                                                            int32_t count) {
    CStringMap arguments(false);
    arguments["TAGPATH"] = path.string();
    return fastSelect("option.tagpath", arguments, qel::kPrstInstanceMode, qel::kPrstDBMode, count);
}

CPrstOptionAttributes::ObjectListPtr
CPrstOptionAttributes::selectByTagPathVendor(const CTagPath& path, const CVendorID& vendor,
                                             int32_t count) {
    CStringMap arguments(false);
    arguments["TAGPATH"] = path.string();
    arguments["VENDOR_ID"] = vendor.string();
    return fastSelect("option.tagpath_vid", arguments, qel::kPrstInstanceMode, qel::kPrstDBMode,
                      count);
}

qel::CGeneralPtr<COptionAttributes>
CPrstOptionAttributes::toOptionAttributes(const COptionAttributes& from) {
    qel::CGeneralPtr<COptionAttributes> made(new COptionAttributes());
    _copy(*made.get(), from);
    return made;
}

void CPrstOptionAttributes::fromOptionAttributes(COptionAttributes& to,
                                                 qel::CGeneralPtr<COptionAttributes> from) {
    _copy(to, *from.get());
}

// Through the accessors of both, so that either may be a record.
void CPrstOptionAttributes::_copy(COptionAttributes& to, const COptionAttributes& f) {
    to.setTagPath(f.tagPath());
    to.setType(f.type());
    to.setName(f.name());
    to.setOptionClass(f.optionClass());
    to.setDescription(f.description());
    to.setDefaultValue(f.defaultValue());
    to.setUserDefinable(f.userDefinable());
    to.setMaxInstances(f.maxInstances());
    to.setInputTypeEncodingValue(f.inputTypeEncodingValue());
    to.setOutputTypeEncodingValue(f.outputTypeEncodingValue());
    to.setVendorID(f.vendorID());
    to.setVendorOro(f.vendorOro());
    to.setContextVendorID(f.contextVendorID());
    to.setFixedOffsets(f.fixedOffsets());
    to.elementAttributes().assign(f.elementAttributes());
}

template class CIPersistentObject<CPrstOptionAttributes>;
template class CFirstClassObject<CPrstOptionAttributes>;
template class CPersistentSecuredObject<CPrstOptionAttributes>;

} // namespace qel
