// class_a/standard/tests/support/TimeFactor.h
#pragma once

namespace qel::test {

/// How many times longer than in the plain build a test may wait for what a program does: a
/// sanitizer's build runs the same work several times slower. 1 in the plain build.
int timeFactor();

} // namespace qel::test
