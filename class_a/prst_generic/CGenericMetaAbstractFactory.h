// class_a/prst_generic/CGenericMetaAbstractFactory.h
#pragma once
#include "class_a/oodb_persistence/CPrstMetaAbstractFactory.h"

#include <memory>

namespace qel {

class CPrstContext;

/// The meta factory of a thread's generic set-up: it owns the set-up's controller and makes the
/// generic prototype registry over the persistence context it was given (not owned).
class CGenericMetaAbstractFactory : public CPrstMetaAbstractFactory {
public:
    /// Makes a controller of the master controller.
    CGenericMetaAbstractFactory(CMasterController* master, CPrstContext* context);
    /// Takes the controller over.
    CGenericMetaAbstractFactory(std::unique_ptr<CPrstController> controller,
                                CPrstContext* context);
    ~CGenericMetaAbstractFactory() override;

    CPrstContext* context() const { return _context; }
    /// A generic session with the set-up's context, kind 6 and prepare mode 512.
    std::unique_ptr<CPrstDBSession> createSession(CPrstDBSession* source = nullptr) override;

protected:
    std::unique_ptr<CPrstAbstractFactory>
    _makeAbstractFactory(const std::vector<CPrstProxyArgs>& arguments, const ClassNames& classes,
                         int32_t proxyOpenMode, CPrstDBSession* root) override;

private:
    CPrstContext* _context;
};

} // namespace qel
