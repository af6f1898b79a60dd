// class_a/standard/tests/ExpectFailure.h
#pragma once
#include "class_a/standard/CException.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

namespace qel::test {

/// Runs fn, expects a CException (or family E) and returns it for further checks.
template <class E = CException>
E expectFailure(const std::function<void()>& fn, const std::string& message,
                const std::string& reason) {
    try {
        fn();
    } catch (CException& caught) {
        // One handler for both cases: a second one would be unreachable when E is CException.
        E* e = nullptr;
        if constexpr (std::is_same_v<E, CException>) {
            e = &caught;
        } else {
            e = dynamic_cast<E*>(&caught);
            if (e == nullptr) {
                ADD_FAILURE() << "other exception family: " << caught.text();
                return E();
            }
        }
        EXPECT_EQ(e->message().text(), message);
        EXPECT_EQ(e->reason().text(), reason);
        return *e;
    }
    ADD_FAILURE() << "no exception; expected \"" << message << "\"";
    return E();
}

} // namespace qel::test
