// class_b/dhcp/dhcp_base/CUserDefinable.cpp
#include "class_b/dhcp/dhcp_base/CUserDefinable.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"

namespace qel {

CUserDefinable::~CUserDefinable() = default;

void CUserDefinable::string(const std::string& text) {
    static const struct {
        const char* name;
        int32_t state;
    } kNames[] = {{"disallowed", DISALLOWED}, {"allowed", ALLOWED}, {"required", REQUIRED},
                  {"true", ALLOWED},          {"false", DISALLOWED}};
    for (const auto& n : kNames)
        if (qel_text::equalsNoCase(text, n.name)) {
            _state = n.state;
            return;
        }
    QEL_THROW(qel::CException, "CUserDefinable::string",
              qel::CMessage("Cannot deserialize 'user_definable' value '%1'.") << text,
              qel::CMessage("Illegal value."));
}

std::string CUserDefinable::string() const {
    switch (_state) {
    case ALLOWED:
        return "allowed";
    case REQUIRED:
        return "required";
    case DISALLOWED:
        return "disallowed";
    default:
        QEL_THROW(qel::CException, "CUserDefinable::string",
                  qel::CMessage("Cannot de-serialize user-definable object."),
                  qel::CMessage("Unknown state."));
    }
}

} // namespace qel
