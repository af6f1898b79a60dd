// class_a/standard/tests/CSTOwnerPolicyTest.cpp
#include "class_a/standard/CSTOwnerPolicy.h"

#include "class_a/standard/tests/CountingOwnerPolicyCases.h"

namespace qel::test {

using SingleThreadOwner = ::testing::Types<CountingPolicy<CSTOwnerPolicy, true>>;
INSTANTIATE_TYPED_TEST_SUITE_P(SingleThreadOwner, CountingOwnerPolicy, SingleThreadOwner);

} // namespace qel::test
