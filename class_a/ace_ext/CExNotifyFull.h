// class_a/ace_ext/CExNotifyFull.h
#pragma once
#include "class_a/standard/CException.h"

namespace qel {

/// A notification item that the reactor's channel refused (full or closed); adds nothing.
class CExNotifyFull : public CException {
public:
    CExNotifyFull() = default;
    CExNotifyFull(const CExNotifyFull& other) = default;
    CExNotifyFull& operator=(const CExNotifyFull& other) = default;
    ~CExNotifyFull() override;
    CException* clone() const override;
};

} // namespace qel
