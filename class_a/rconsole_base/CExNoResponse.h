// class_a/rconsole_base/CExNoResponse.h
#pragma once
#include "class_a/standard/CException.h"

namespace qel {

/// A server whose console service did not answer the port query.
class CExNoResponse : public CException {
public:
    CExNoResponse() = default;
    CExNoResponse(const CExNoResponse& other) = default;
    CExNoResponse& operator=(const CExNoResponse& other) = default;
    ~CExNoResponse() override = default;
};

} // namespace qel
