// class_a/oodb_persistence/CIPrstDBProxyAbstractFactory.cpp
#include "class_a/oodb_persistence/CIPrstDBProxyAbstractFactory.h"

#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstNames.h"

namespace qel {

CIPrstDBProxyAbstractFactory::CIPrstDBProxyAbstractFactory(CPrstDBSession* session)
    : _session(session),
      _commitRatio(session->controller()->masterController()->config()->getLongOr(
          CConfigNames::keySystemDbSoftVsHardCommitRatio(),
          static_cast<int32_t>(CPrstNames::commitRatioDefault))) {}

CIPrstDBProxyAbstractFactory::~CIPrstDBProxyAbstractFactory() {
    _deleteAll();
}

void CIPrstDBProxyAbstractFactory::_deleteAll() {
    for (auto& [prototype, proxy] : _proxies) {
        if (_session->findProxy(prototype) != _session->proxiesEnd() &&
            (*_session)[prototype] == proxy.get())
            _session->removeProxy(prototype);
        proxy.reset();
    }
    _proxies.clear();
}

bool CIPrstDBProxyAbstractFactory::remove(const std::string& prototype) {
    const auto it = _proxies.find(prototype);
    if (it == _proxies.end())
        return false;
    if (_session->findProxy(prototype) != _session->proxiesEnd() &&
        (*_session)[prototype] == it->second.get())
        _session->removeProxy(prototype);
    _proxies.erase(it);
    return true;
}

void CIPrstDBProxyAbstractFactory::_insert(const std::string& prototype,
                                           std::unique_ptr<CPrstDBProxy>&& proxy) {
    if (_proxies.count(prototype) != 0)
        QEL_THROW(CPrstException<11>, "CIPrstDBProxyAbstractFactory::_insert",
                  CMessage("Unable to insert database proxy for prototype '%1'.") << prototype,
                  CMessage("The proxy already exists."));
    _proxies.emplace(prototype, std::move(proxy));
}

bool CIPrstDBProxyAbstractFactory::contains(const std::string& prototype) const {
    return _proxies.count(prototype) != 0;
}

CPrstDBProxy* CIPrstDBProxyAbstractFactory::operator[](const std::string& prototype) const {
    const auto it = _proxies.find(prototype);
    if (it == _proxies.end())
        QEL_THROW(CPrstException<11>, "CIPrstDBProxyAbstractFactory::operator[]",
                  CMessage("Unable to find a database proxy for prototype '%1'.") << prototype,
                  CMessage("No such proxy."));
    return it->second.get();
}

} // namespace qel
