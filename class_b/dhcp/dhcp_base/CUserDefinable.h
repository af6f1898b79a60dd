// class_b/dhcp/dhcp_base/CUserDefinable.h
#pragma once
#include "class_a/standard/CObject.h"

#include <cstdint>
#include <string>

namespace qel {

/// Whether users may define an option: 0 allowed, 1 required, 2 disallowed.
class CUserDefinable : public qel::CObject {
public:
    enum State : int32_t { ALLOWED = 0, REQUIRED = 1, DISALLOWED = 2 };

    CUserDefinable(int32_t state = DISALLOWED) : _state(state) {}
    CUserDefinable(const CUserDefinable&) = default;
    CUserDefinable& operator=(const CUserDefinable&) = default;
    ~CUserDefinable() override;

    /// "disallowed", "allowed", "required", "true" (allowed) or "false" (disallowed), any case.
    void string(const std::string& text) override;
    std::string string() const override;
    int32_t state() const { return _state; }

private:
    int32_t _state;
};

} // namespace qel
