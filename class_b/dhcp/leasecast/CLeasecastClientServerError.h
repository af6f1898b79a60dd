// class_b/dhcp/leasecast/CLeasecastClientServerError.h
#pragma once
#include "class_a/standard/CException.h"

#include <cstdint>
#include <string>

namespace qel {

/// A command the replication peer refused, with the line and the file of the refused record
/// once the publisher knows them.
class CLeasecastClientServerError : public qel::CException {
public:
    CLeasecastClientServerError() = default;
    CLeasecastClientServerError(const CLeasecastClientServerError& other) = default;
    CLeasecastClientServerError& operator=(const CLeasecastClientServerError& other) = default;
    ~CLeasecastClientServerError() override;
    qel::CException* clone() const override;

    int32_t lineNumber() const { return _lineNumber; }
    void setLineNumber(int32_t line) { _lineNumber = line; }
    const std::string& fileName() const { return _fileName; }
    void setFileName(const std::string& name) { _fileName = name; }

private:
    int32_t _lineNumber = 0;
    std::string _fileName;
};

} // namespace qel
