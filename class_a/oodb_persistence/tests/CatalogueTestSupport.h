// class_a/oodb_persistence/tests/CatalogueTestSupport.h
#pragma once
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace qel::test {

/// A fresh folder for catalogue files and a controller whose exception facade collects what
/// the spec-file reader reports.
class CatalogueTest : public ::testing::Test {
protected:
    CatalogueTest() : _dir("qel-oodb-prst") {}

    /// Writes the file (creating its folders); returns its path.
    std::string write(const std::string& name, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(_dir.path(name)).parent_path());
        return _dir.write(name, content);
    }

    /// Expects reading to fail on the record that ends at the line of the file, and the
    /// record's own failure to have gone to the thread's exception facade; returns that one.
    CException expectRecordFailure(const std::function<void()>& read, const std::string& file,
                                   uint32_t line, const std::string& message,
                                   const std::string& reason) {
        _controller.exceptionFacade()->clear();
        expectFailure(read,
                      "Error processing spec file " + file + " at line " + std::to_string(line) +
                          ".",
                      "Invalid record format.");
        auto& stack = _controller.exceptionFacade()->stack();
        if (stack.empty()) {
            ADD_FAILURE() << "nothing reported for \"" << message << "\"";
            return CException();
        }
        CException inner(*stack.front().get());
        EXPECT_EQ(inner.message().text(), message);
        EXPECT_EQ(inner.reason().text(), reason);
        return inner;
    }

    TemporaryFolder _dir;
    TestController _controller;
};

} // namespace qel::test
