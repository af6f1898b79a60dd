// class_b/dhcp/bindprobe/CBindprobeFactory.cpp
#include "class_b/dhcp/bindprobe/CBindprobeFactory.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/bindprobe/CDHCP4LeaseQuery.h"
#include "class_b/dhcp/bindprobe/CDHCP6LeaseQuery.h"
#include "class_b/dhcp/bindprobe/CPrstLeaseQueryRecords.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"

namespace qel {

namespace {
// Both constructors pass this identity on, so a factory given another records maker still presents
// itself as the same plug-in.
const CPluginIdentity kIdentity{"Bindprobe", "CIBindprobeFactory,CPlugin",
                                "CIDatabaseInit,CISystemBusFactory", 1};
} // namespace

CBindprobeFactory::CBindprobeFactory()
    : CPluginBase(kIdentity), _records([](CDHCPContext* context) {
          // Runs once for each handler that instance() makes, so with this default no two handlers
          // share a records object.
          return std::make_shared<CPrstLeaseQueryRecords>(context);
      }) {}

CBindprobeFactory::CBindprobeFactory(RecordsMaker records)
    : CPluginBase(kIdentity), _records(std::move(records)) {}

CBindprobeFactory::~CBindprobeFactory() = default;

// The context is dereferenced at once and so must not be null; the same pointer goes to both the
// handler and its records.
CIBindprobePtr CBindprobeFactory::instance(CDHCPContext* context) {
    const int32_t family = context->protocolFamily().value();
    if (family == 4)
        return CIBindprobePtr(new CDHCP4LeaseQuery(context, _records(context)));
    if (family == 6)
        return CIBindprobePtr(new CDHCP6LeaseQuery(context, _records(context)));
    // Reached for a family other than 4 or 6, before a records object is made.
    QEL_THROW(CException, "CBindprobeFactory::instance",
              CMessage("Cannot create lease query instance."),
              CMessage("Unknown protocol family."));
}

} // namespace qel
