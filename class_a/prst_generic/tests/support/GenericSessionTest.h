// class_a/prst_generic/tests/support/GenericSessionTest.h
#pragma once
// A generic initializer's session on the host's Firebird plug-in, on a context of the test's
// own, with the built-in domain groups and domains stored by the initializer.
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/prst_generic/CPrstGenericInitializer.h"
#include "class_a/prst_generic/tests/support/GenericFirebirdTest.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace qel::test {

class GenericSessionTest : public GenericFirebirdTest {
protected:
    /// A new session of exactly the classes (the last one closed first); with `builtIns` the
    /// built-in groups and domains of the registered classes are stored. How many were written.
    int32_t openSession(CPrstGenericInitializer::ClassNames classes, bool builtIns = true) {
        closeSetUps();
        _context.setController(new CPrstController(&_master));
        _initializer = std::make_unique<CPrstGenericInitializer>();
        _initializer->init(&_context, 2, 0, 30, false, std::move(classes));
        return builtIns ? _initializer->storeBuiltIns() : 0;
    }
    void closeSetUps() override {
        if (_initializer == nullptr)
            return;
        _initializer->close();
        _initializer.reset();
    }
    CPrstDBSession* session() const { return _initializer->session(); }

    CPrstContext _context{nullptr};
    std::unique_ptr<CPrstGenericInitializer> _initializer;
};

} // namespace qel::test
