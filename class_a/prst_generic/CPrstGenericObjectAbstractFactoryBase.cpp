// class_a/prst_generic/CPrstGenericObjectAbstractFactoryBase.cpp
#include "class_a/prst_generic/CPrstGenericObjectAbstractFactoryBase.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstObjectPrototype.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/prst_generic/CPrstCapability.h"
#include "class_a/prst_generic/CPrstDeviceAccessControl.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstDomainGroup.h"
#include "class_a/prst_generic/CPrstDomainID.h"
#include "class_a/prst_generic/CPrstDomainMemberships.h"
#include "class_a/prst_generic/CPrstDomainNameID.h"
#include "class_a/prst_generic/CPrstIPAddress.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPrstSNMPQuery.h"
#include "class_a/prst_generic/CPrstSNMPQueryGroup.h"
#include "class_a/prst_generic/CPrstSQLQuery.h"
#include "class_a/prst_generic/CPrstSQLQueryGroup.h"
#include "class_a/prst_generic/CPrstSecuredObjectImpl.h"
#include "class_a/prst_generic/CPrstRole.h"
#include "class_a/prst_generic/CPrstUserAccessControl.h"
#include "class_a/prst_generic/CPrstUserAccount.h"

namespace qel {

CPrstGenericObjectAbstractFactoryBase::CPrstGenericObjectAbstractFactoryBase(
    CPrstAbstractFactory* roof, ClassNames classNames, CPrstContext* context)
    : CIPrstObjectAbstractFactory(roof), _classNames(std::move(classNames)), _context(context) {
    auto map = std::make_unique<GenericMap>();
    _fillGenericMap(*map);
    _addFuncMap(std::make_unique<CFactoryFuncMap<GenericMap, CPrstGenericObjectAbstractFactoryBase>>(
        map.release(), this));
}

CPrstGenericObjectAbstractFactoryBase::~CPrstGenericObjectAbstractFactoryBase() = default;

void CPrstGenericObjectAbstractFactoryBase::_fillGenericMap(GenericMap& map) {
    map[CPrstSecuredObjectImpl::prstClassName()] =
        &CPrstGenericObjectAbstractFactoryBase::_registerSecuredObject;
    map[CPrstDeviceAccount::prstClassName()] =
        &CPrstGenericObjectAbstractFactoryBase::_registerDeviceAccount;
    map[CPrstKeyValue::prstClassName()] = &CPrstGenericObjectAbstractFactoryBase::_registerKeyValue;
    map[CPrstDomainID::prstClassName()] = &CPrstGenericObjectAbstractFactoryBase::_registerDomainID;
    map[CPrstDomainNameID::prstClassName()] =
        &CPrstGenericObjectAbstractFactoryBase::_registerDomainNameID;
    map[CPrstIPAddress::prstClassName()] = &CPrstGenericObjectAbstractFactoryBase::_registerIPAddress;
    map[CPrstCapability::prstClassName()] =
        &CPrstGenericObjectAbstractFactoryBase::_registerCapability;
    map[CPrstUserAccount::prstClassName()] =
        &CPrstGenericObjectAbstractFactoryBase::_registerUserAccount;
    map[CPrstRole::prstClassName()] = &CPrstGenericObjectAbstractFactoryBase::_registerRole;
    map[CPrstUserAccessControl::prstClassName()] =
        &CPrstGenericObjectAbstractFactoryBase::_registerUserAccessControl;
    map[CPrstDeviceAccessControl::prstClassName()] =
        &CPrstGenericObjectAbstractFactoryBase::_registerDeviceAccessControl;
    map[CPrstDomain::prstClassName()] = &CPrstGenericObjectAbstractFactoryBase::_registerDomain;
    map[CPrstDomainGroup::prstClassName()] =
        &CPrstGenericObjectAbstractFactoryBase::_registerDomainGroup;
    map[CPrstSQLQuery::prstClassName()] = &CPrstGenericObjectAbstractFactoryBase::_registerSQLQuery;
    map[CPrstSQLQueryGroup::prstClassName()] =
        &CPrstGenericObjectAbstractFactoryBase::_registerSQLQueryGroup;
    map[CPrstSNMPQuery::prstClassName()] = &CPrstGenericObjectAbstractFactoryBase::_registerSNMPQuery;
    map[CPrstSNMPQueryGroup::prstClassName()] =
        &CPrstGenericObjectAbstractFactoryBase::_registerSNMPQueryGroup;
}

void CPrstGenericObjectAbstractFactoryBase::_registerSecuredObject() {
    // The memberships records first: cleaning a domain id selects through their prototype.
    _registerClass<CPrstDomainMemberships>(new CPrstDomainMemberships(_context, false),
                                           CPrstDomainMemberships::membershipsTable());
    _defaultSecuredObject =
        _registerClass<CPrstSecuredObjectImpl>(new CPrstSecuredObjectImpl(_context, false),
                                               CPrstSecuredObjectImpl::securedTableName());
}

// Reached at the account level, whose object base it shares.
void CPrstGenericObjectAbstractFactoryBase::_registerDeviceAccount() {
    _registerClass<CPrstAccount>(new CPrstDeviceAccount(_context, false),
                                CPrstDeviceAccount::accountsTable());
}

void CPrstGenericObjectAbstractFactoryBase::_registerKeyValue() {
    _registerClass<CPrstKeyValue>(new CPrstKeyValue(_context, false),
                                  CPrstKeyValue::keyValuesTable());
}

void CPrstGenericObjectAbstractFactoryBase::_registerDomainID() {
    _registerClass<CPrstDomainID>(new CPrstDomainID(_context, -1, std::string(), false),
                                  CPrstDomainID::domainIDTable());
}

void CPrstGenericObjectAbstractFactoryBase::_registerDomainNameID() {
    _registerClass<CPrstDomainNameID>(new CPrstDomainNameID(_context, 0, "not defined", false),
                                      CPrstDomainNameID::domainNameIDTable());
}

void CPrstGenericObjectAbstractFactoryBase::_registerIPAddress() {
    _registerClass<CPrstIPAddress>(new CPrstIPAddress(_context, false),
                                   CPrstIPAddress::addressTable());
}

void CPrstGenericObjectAbstractFactoryBase::_registerCapability() {
    _registerClass<CPrstCapability>(new CPrstCapability(_context, false),
                                    CPrstCapability::capabilityTable());
}

// Reached at the account level, whose object base it shares.
void CPrstGenericObjectAbstractFactoryBase::_registerUserAccount() {
    _registerClass<CPrstAccount>(new CPrstUserAccount(_context, false),
                                CPrstUserAccount::userAccountsTable());
}

void CPrstGenericObjectAbstractFactoryBase::_registerRole() {
    _registerClass<CPrstRole>(new CPrstRole(_context, false), CPrstRole::rolesTable());
}

// Reached at the entry template's level, whose object base it shares.
void CPrstGenericObjectAbstractFactoryBase::_registerUserAccessControl() {
    _registerClass<CPrstUserAccessControl::Base>(
        new CPrstUserAccessControl(_context, CDomainID(-1), false),
        CPrstUserAccessControl::userAccessControlTable());
}

// Reached at the entry template's level, whose object base it shares.
void CPrstGenericObjectAbstractFactoryBase::_registerDeviceAccessControl() {
    _registerClass<CPrstDeviceAccessControl::Base>(
        new CPrstDeviceAccessControl(_context, CDomainID(-1), false),
        CPrstDeviceAccessControl::accessControlTable());
}

// The domain-name ids first: a domain's name is one of their records.
void CPrstGenericObjectAbstractFactoryBase::_registerDomain() {
    _registerDomainNameID();
    _registerClass<CPrstDomain>(new CPrstDomain(_context, false), CPrstDomain::domainsTable());
}

void CPrstGenericObjectAbstractFactoryBase::_registerDomainGroup() {
    _registerClass<CPrstDomainGroup>(new CPrstDomainGroup(_context, false),
                                     CPrstDomainGroup::groupsTable());
}

// The stored queries register their link rows (and argument and target records) first.
void CPrstGenericObjectAbstractFactoryBase::_registerSQLQuery() {
    CPrstSQLQuery::registerLinkPrototypes(session());
    _registerClass<CPrstSQLQuery>(new CPrstSQLQuery(_context, false), CPrstSQLQuery::queryTable());
}

void CPrstGenericObjectAbstractFactoryBase::_registerSQLQueryGroup() {
    CPrstSQLQuery::registerLinkPrototypes(session());
    _registerClass<CPrstSQLQueryGroup>(new CPrstSQLQueryGroup(_context, false),
                                       CPrstSQLQueryGroup::queryTable());
}

void CPrstGenericObjectAbstractFactoryBase::_registerSNMPQuery() {
    CPrstSNMPQuery::registerLinkPrototypes(session());
    _registerClass<CPrstSNMPQuery>(new CPrstSNMPQuery(_context, false),
                                   CPrstSNMPQuery::queryTable());
}

void CPrstGenericObjectAbstractFactoryBase::_registerSNMPQueryGroup() {
    CPrstSNMPQuery::registerLinkPrototypes(session());
    _registerClass<CPrstSNMPQueryGroup>(new CPrstSNMPQueryGroup(_context, false),
                                        CPrstSNMPQueryGroup::queryTable());
}

void CPrstGenericObjectAbstractFactoryBase::_addFuncMap(std::unique_ptr<CIFactoryFuncMap> map) {
    _funcMaps.push_back(std::move(map));
}

bool CPrstGenericObjectAbstractFactoryBase::_callFunc(const std::string& className) {
    for (const auto& map : _funcMaps)
        if (map != nullptr && map->callFunc(className))
            return true;
    QEL_THROW(CPrstException<14>, "CPrstGenericObjectAbstractFactoryBase::_callFunc",
              CMessage("Cannot find persistent object of type '%1'.") << className,
              CMessage("No such persistent object."));
}

bool CPrstGenericObjectAbstractFactoryBase::build() {
    for (const std::string& className : _classNames)
        _callFunc(className);
    // The default objects read and select as stored objects do.
    for (const auto& [name, prototype] : prototypes())
        if (prototype->object() != nullptr)
            prototype->object()->setPersistent(true);
    return true;
}

void CPrstGenericObjectAbstractFactoryBase::clear() {
    _defaultSecuredObject = CPrstUserClassPtr<CPrstSecuredObjectImpl>();
    _releaseAll();
    while (!_funcMaps.empty())
        _funcMaps.pop_back();
}

} // namespace qel
