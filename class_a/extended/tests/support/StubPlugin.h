// class_a/extended/tests/support/StubPlugin.h
#pragma once
#include "class_a/extended/CPlugin.h"

#include <list>

namespace qel::test {

/// A plug-in factory on interface I with only the pure operations filled in: it loads beside
/// any plug-in, initialises and stops with nothing to do, ignores the host's hooks and has type
/// code 0; everything else is CPlugin's.
template <class I = CPlugin>
class StubPlugin : public I {
public:
    using I::I;

    bool canLoad(const std::list<CPlugin*>&) override { return true; }
    int initialize() override { return 0; }
    void stop() override {}
    void hostHookA() override {}
    void hostHookB() override {}
    int typeCode() override { return 0; }
};

} // namespace qel::test
