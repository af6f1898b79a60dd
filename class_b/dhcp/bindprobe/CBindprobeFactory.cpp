// class_b/dhcp/bindprobe/CBindprobeFactory.cpp
#include "class_b/dhcp/bindprobe/CBindprobeFactory.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/bindprobe/CDHCP4LeaseQuery.h"
#include "class_b/dhcp/bindprobe/CDHCP6LeaseQuery.h"
#include "class_b/dhcp/bindprobe/CPrstLeaseQueryRecords.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"

namespace qel {

CBindprobeFactory::CBindprobeFactory()
    : _records([](CDHCPContext* context) {
          return std::make_shared<CPrstLeaseQueryRecords>(context);
      }) {}

CBindprobeFactory::CBindprobeFactory(RecordsMaker records) : _records(std::move(records)) {}

CBindprobeFactory::~CBindprobeFactory() = default;

bool CBindprobeFactory::canLoad(const std::list<CPlugin*>&) {
    return true;
}

int CBindprobeFactory::initialize() {
    return 0;
}

std::string CBindprobeFactory::name() {
    return "Bindprobe";
}

std::string CBindprobeFactory::interfaces() {
    return "CIBindprobeFactory,CPlugin";
}

std::string CBindprobeFactory::requiredInterfaces() {
    return "CIDatabaseInit,CISystemBusFactory";
}

CIBindprobePtr CBindprobeFactory::instance(CDHCPContext* context) {
    const int32_t family = context->protocolFamily().value();
    if (family == 4)
        return CIBindprobePtr(new CDHCP4LeaseQuery(context, _records(context)));
    if (family == 6)
        return CIBindprobePtr(new CDHCP6LeaseQuery(context, _records(context)));
    QEL_THROW(CException, "CBindprobeFactory::instance",
              CMessage("Cannot create lease query instance."),
              CMessage("Unknown protocol family."));
}

} // namespace qel
