// class_a/ace_ext/CExQueueFull.h
#pragma once
#include "class_a/standard/CException.h"

namespace qel {

/// A command that a task's full or closed queue refused; adds nothing.
class CExQueueFull : public CException {
public:
    CExQueueFull() = default;
    CExQueueFull(const CExQueueFull& other) = default;
    CExQueueFull& operator=(const CExQueueFull& other) = default;
    ~CExQueueFull() override;
    CException* clone() const override;
};

} // namespace qel
