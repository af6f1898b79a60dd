// class_a/oodb_persistence/tests/support/PrstTestClass.h
#pragma once
#include "class_a/oodb_persistence/CPrstUserBase.h"

#include <string>

namespace qel::test {

/// The base of the tests' persistent classes: the object base's constructors and the answers
/// a persistent class must give, named after the class.
class PrstTestClass : public CPrstUserBase {
public:
    using CPrstUserBase::CPrstUserBase;

    void string(const std::string&) override {}
    std::string string() const override { return describe(); }
    void load() override {}
    std::string tableName() const override { return userClassName(); }
};

} // namespace qel::test
