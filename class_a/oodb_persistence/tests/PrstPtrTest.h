// class_a/oodb_persistence/tests/PrstPtrTest.h
#pragma once
#include "class_a/oodb_persistence/tests/PrstTestRecord.h"

#include <gtest/gtest.h>

#include <memory>

namespace qel::test {

/// The identity of a test record with the key.
inline CPrstID prstTestId(int32_t pk) {
    return CPrstID("PrstTestRecord", 0, CPrstSimpleID("test_record", pk));
}

/// A session whose registry has the test class's prototype; checks that nothing leaks.
class PrstPtrTest : public ::testing::Test {
protected:
    PrstPtrTest() {
        _live = PrstTestRecord::live();
        auto proto = std::make_unique<CountingPrototype<>>();
        prototype = proto.get();
        CPrstPrototypeMaps::prototypeMap<PrstTestRecord>(session.abstractFactory()->prototypeMaps())
            .insert("PrstTestRecord", std::move(proto));
    }
    ~PrstPtrTest() override { EXPECT_EQ(PrstTestRecord::live(), _live); }
    /// The records made since the fixture was built and still alive.
    int32_t alive() const { return PrstTestRecord::live() - _live; }

    TestSession session;
    CountingPrototype<>* prototype;

private:
    int32_t _live;
};

} // namespace qel::test
