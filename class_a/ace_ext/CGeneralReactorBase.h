// class_a/ace_ext/CGeneralReactorBase.h
#pragma once
#include <ace/Reactor_Impl.h>

namespace qel {

/// The common root of the framework's reactors, below ACE's reactor interface.
class CGeneralReactorBase : public ACE_Reactor_Impl {
public:
    CGeneralReactorBase() = default;
    ~CGeneralReactorBase() override;
};

} // namespace qel
