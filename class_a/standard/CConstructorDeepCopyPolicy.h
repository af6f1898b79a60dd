// class_a/standard/CConstructorDeepCopyPolicy.h
#pragma once

namespace qel {

/// The copy policy of every smart pointer: empty; copying a pointer shares the pointee.
template <class T>
class CConstructorDeepCopyPolicy {};

} // namespace qel
