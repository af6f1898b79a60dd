// class_a/oodb_persistence/CPrstBootProto.cpp
#include "class_a/oodb_persistence/CPrstBootProto.h"

namespace qel {

CPrstBootProto::~CPrstBootProto() = default;

const std::string& CPrstBootProto::defaultText() {
    static const std::string text = "dhcpv4";
    return text;
}

} // namespace qel
