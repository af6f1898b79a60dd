// class_a/standard/tests/support/ExpectFailure.h
#pragma once
#include "class_a/standard/CException.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>

namespace qel::test {

/// Runs fn, expects a CException (or family E) and returns it for further checks.
template <class E = CException>
E expectFailure(const std::function<void()>& fn, const std::string& message,
                const std::string& reason) {
    try {
        // An exception of a type derived from E is caught here too, but the return by value hands
        // back its E part alone.
        fn();
    } catch (E& e) {
        EXPECT_EQ(e.message().text(), message);
        EXPECT_EQ(e.reason().text(), reason);
        return e;
    } catch (...) {
        // Rethrows the exception in flight to sort it by type; a CException gets this far only
        // when E is a narrower family.
        try {
            throw;
        } catch (CException& other) {
            ADD_FAILURE() << "other exception family: " << other.text();
        } catch (std::exception& other) {
            ADD_FAILURE() << "not a CException: " << other.what();
        } catch (...) {
            ADD_FAILURE() << "not a CException";
        }
        // ADD_FAILURE does not end the test, so the caller goes on with a default-made E.
        return E();
    }
    ADD_FAILURE() << "no exception; expected \"" << message << "\"";
    return E();
}

} // namespace qel::test
