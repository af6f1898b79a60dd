// class_a/standard/tests/support/TimeFactor.cpp
#include "class_a/standard/tests/support/TimeFactor.h"

#ifndef QEL_WAIT_FACTOR
// Used only when the build defines no factor of its own.
#define QEL_WAIT_FACTOR 1
#endif

namespace qel::test {

int timeFactor() {
    return QEL_WAIT_FACTOR;
}

} // namespace qel::test
