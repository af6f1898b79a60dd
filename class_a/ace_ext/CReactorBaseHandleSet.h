// class_a/ace_ext/CReactorBaseHandleSet.h
#pragma once

namespace qel {

/// The common root of the reactor's handle sets.
class CReactorBaseHandleSet {
public:
    CReactorBaseHandleSet() = default;
    virtual ~CReactorBaseHandleSet();
};

} // namespace qel
