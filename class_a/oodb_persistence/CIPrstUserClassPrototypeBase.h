// class_a/oodb_persistence/CIPrstUserClassPrototypeBase.h
#pragma once

namespace qel {

/// Untyped base of every class prototype, so that prototypes of all classes are owned and
/// destroyed alike.
class CIPrstUserClassPrototypeBase {
public:
    CIPrstUserClassPrototypeBase() = default;
    CIPrstUserClassPrototypeBase(const CIPrstUserClassPrototypeBase&) = delete;
    CIPrstUserClassPrototypeBase& operator=(const CIPrstUserClassPrototypeBase&) = delete;
    virtual ~CIPrstUserClassPrototypeBase() = default;
};

} // namespace qel
