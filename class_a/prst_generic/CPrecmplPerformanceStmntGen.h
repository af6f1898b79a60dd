// class_a/prst_generic/CPrecmplPerformanceStmntGen.h
#pragma once
#include "class_a/prst_generic/CPrecmplStmntGenerator.h"

namespace qel {

/// The statement generator under the name the performance statements use; it expands alike.
class CPrecmplPerformanceStmntGen : public CPrecmplStmntGenerator {
public:
    using CPrecmplStmntGenerator::CPrecmplStmntGenerator;
    ~CPrecmplPerformanceStmntGen() override = default;
};

} // namespace qel
