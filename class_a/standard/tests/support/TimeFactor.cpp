// class_a/standard/tests/support/TimeFactor.cpp
#include "class_a/standard/tests/support/TimeFactor.h"

#ifndef QEL_TEST_TIME_FACTOR
#define QEL_TEST_TIME_FACTOR 1
#endif

namespace qel::test {

int timeFactor() {
    return QEL_TEST_TIME_FACTOR;
}

} // namespace qel::test
