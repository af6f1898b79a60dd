// class_a/extended/CPluginBase.h
#pragma once
#include "class_a/extended/CPlugin.h"

#include <list>
#include <string>

namespace qel {

/// What a plug-in says of itself to the loader (see CPlugin for each item's form).
struct CPluginIdentity {
    const char* name;
    const char* interfaces;
    const char* requiredInterfaces;
    int typeCode;
};

/// A plug-in factory on its interface I: answers its identity, loads beside any plug-in,
/// initialises and stops with nothing to do, runs at order 0 and ignores the host's hooks.
/// A plug-in overrides only what it does otherwise.
template <class I>
class CPluginBase : public I {
public:
    bool canLoad(const std::list<CPlugin*>&) override { return true; }
    int initialize() override { return 0; }
    void stop() override {}
    unsigned char runOrder() override { return 0; }
    void hostHookA() override {}
    void hostHookB() override {}
    std::string name() override { return _identity.name; }
    int typeCode() override { return _identity.typeCode; }
    std::string interfaces() override { return _identity.interfaces; }
    std::string requiredInterfaces() override { return _identity.requiredInterfaces; }

protected:
    explicit CPluginBase(const CPluginIdentity& identity) : _identity(identity) {}

private:
    CPluginIdentity _identity;
};

} // namespace qel
