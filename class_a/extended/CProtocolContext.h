// class_a/extended/CProtocolContext.h
#pragma once
#include "class_a/standard/CProtocolFamily.h"

#include <string>

namespace qel {

class CMasterController;

/// Base of the protocol contexts (the DHCP contexts derive from it): a name and the controller
/// it belongs to.
class CProtocolContext {
public:
    CProtocolContext(CMasterController* controller, const std::string& name);
    virtual ~CProtocolContext();

    /// Unspecified (0) here; 4 or 6 in the DHCP contexts.
    virtual CProtocolFamily protocolFamily() const;

    CMasterController* controller() const { return _controller; }
    const std::string& name() const { return _name; }

private:
    CMasterController* _controller;
    std::string _name;
};

} // namespace qel
