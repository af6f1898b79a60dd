// class_b/dhcp/dhcp_base/CDHCPMsgType.h
#pragma once
#include <string>

namespace qel {

/// A DHCP message kind with a number and a lower-case name.
class CDHCPMsgType {
public:
    virtual ~CDHCPMsgType();
    /// Sets the value from a name, letter case ignored.
    virtual CDHCPMsgType& operator=(const std::string& text) = 0;
    virtual std::string text() const = 0;
};

} // namespace qel
