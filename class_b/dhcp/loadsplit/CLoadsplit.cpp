// class_b/dhcp/loadsplit/CLoadsplit.cpp
#include "class_b/dhcp/loadsplit/CLoadsplit.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CPearsonHash.h"
#include "class_b/dhcp/dhcp_base/CDHCPConfigNames.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CDHCPQueryContext.h"
#include "class_b/dhcp/loadsplit/CLBalancerHash.h"

namespace qel {

CLoadsplit::CLoadsplit(CDHCPContext* context, const LoadsplitSetPtr& balancers)
    : _context(context), _family(context->protocolFamily().value()),
      _pairHba(CLBalancerHash::kOctets), _localHba(CLBalancerHash::kOctets), _balancers(balancers) {
    _pairHba.assign(CLBalancerHash::kOctets, 0x00);
    _localHba.assign(CLBalancerHash::kOctets, 0x00);
    _balancers->add(this);
}

CLoadsplit::~CLoadsplit() {
    _balancers->remove(this);
}

void CLoadsplit::reconfigure() {
    // Without a controller there is no configuration to read.
    if (_context->controller() == nullptr)
        return;
    try {
        _reconfigure();
    } catch (CException& e) {
        CControllerReport::report(_context->controller(), e);
    }
}

void CLoadsplit::_reconfigure() {
    const CProtocolFamily family(_family);
    const std::string localKey =
        CDHCPConfigNames::familyKey(family, CDHCPConfigNames::keyLbalancerLocalHba());
    if (_readHba(localKey, _localHba) == HbaRead::absent) {
        _log(CException::Warning,
             CMessage("The load balancer module is loaded, but there is no configuration key "
                      "'%1' defined. Defaulting to servicing all nodes.")
                 << localKey);
        _localHba.assign(CLBalancerHash::kOctets, 0xFF);
    }

    const std::string pairKey =
        CDHCPConfigNames::familyKey(family, CDHCPConfigNames::keyLbalancerPairHba());
    if (_readHba(pairKey, _pairHba) == HbaRead::absent) {
        _log(CException::Debug,
             CMessage("The load balancer module is loaded, but there is no configuration key "
                      "'%1' defined. Defaulting to the local hba.")
                 << pairKey);
        _pairHba = _localHba;
    }

    const std::string dsKey =
        CDHCPConfigNames::familyKey(family, CDHCPConfigNames::keyLbalancerLocalDs());
    _threshold = _context->controller()->config()->getULongOr(dsKey, _threshold);

    _log(CException::Debug, CMessage("Load balancer local hba is %1.") << _localHba.string());
    _log(CException::Debug, CMessage("Load balancer local ds is %1.") << _threshold);
    _log(CException::Debug, CMessage("Load balancer pair hba is %1.") << _pairHba.string());
}

CLoadsplit::HbaRead CLoadsplit::_readHba(const std::string& key, CHexStore& hba) {
    CMasterController::ConfigPtr config = _context->controller()->config();
    if (!config->exists(key))
        return HbaRead::absent;
    const std::string text = config->get(key);
    CHexStore value;
    try {
        value.parse(text.c_str());
    } catch (CException&) {
        _log(CException::Error,
             CMessage("Cannot parse load balancer configuration key '%1'. Keeping hba %2.")
                 << key << hba.string());
        return HbaRead::refused;
    }
    if (value.size() != CLBalancerHash::kOctets) {
        _log(CException::Error,
             CMessage("Incorrect number of octets for load balancer configuration key '%1'. "
                      "Number of octets is %2, but should be 32. Keeping hba %3.")
                 << key << static_cast<uint32_t>(value.size()) << hba.string());
        return HbaRead::refused;
    }
    hba = value;
    return HbaRead::taken;
}

bool CLoadsplit::isServed(const CDHCPQueryContext& query, uint32_t secs) {
    if (_serveAll.load(std::memory_order_relaxed))
        return true;
    const CHexStore& key = getHashData(query);
    const uint8_t bucket = CPearsonHash::hash(key.rawData(), key.size());
    if (!CLBalancerHash::isAssigned(bucket, _pairHba))
        return false;
    if (CLBalancerHash::isAssigned(bucket, _localHba))
        return true;
    return _threshold != 0 && secs >= _threshold;
}

const CHexStore& CLoadsplit::getHashData(const CDHCPQueryContext& query) const {
    if (_family != 4 && _family != 6)
        QEL_THROW(CException, "CLoadsplit::getHashData",
                  CMessage("Cannot get lbalancer hash data."),
                  CMessage("Unknown protocol family."));
    return query.clientKey();
}

void CLoadsplit::serveAll(uint32_t) {
    _balancers->setServeAll(true);
}

void CLoadsplit::serveAssigned(uint32_t) {
    _balancers->setServeAll(false);
}

void CLoadsplit::_log(int level, const CMessage& message) {
    CControllerReport::log(_context->controller(), level, message);
}

} // namespace qel
