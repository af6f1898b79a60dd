// class_b/dhcp/dhcp_base/CBinding6Tuple.cpp
#include "class_b/dhcp/dhcp_base/CBinding6Tuple.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CNumberConversion.h"

namespace qel {

// Keeps the key of a DHCPv6 binding, which can be copied, compared and turned to and from text.
// Construction from parts, copying and assignment all pass the DUID to duid.set() as raw bytes and
// a length. The ordering and equality look at the same three members, and string() writes the form
// that string(text) reads.
CBinding6Tuple::CBinding6Tuple() : duid(16, "-") {}

CBinding6Tuple::CBinding6Tuple(qel::CHexStore duid_, CIAType type, uint32_t iaid_)
    : duid(16, "-"), iaid(iaid_), iaType(type) {
    duid.set(duid_.rawData(), duid_.size());
}

CBinding6Tuple::CBinding6Tuple(const CBinding6Tuple& other)
    : duid(16, "-"), iaid(other.iaid), iaType(other.iaType) {
    duid.set(other.duid.rawData(), other.duid.size());
}

CBinding6Tuple& CBinding6Tuple::operator=(const CBinding6Tuple& other) {
    // Without this test, self-assignment would hand set() a pointer into the very store it is
    // changing.
    if (this != &other) {
        duid.set(other.duid.rawData(), other.duid.size());
        iaid = other.iaid;
        iaType = other.iaType;
    }
    return *this;
}

CBinding6Tuple::~CBinding6Tuple() = default;

void CBinding6Tuple::clear() {
    duid.set(nullptr, 0);
    iaid = 0;
    iaType = static_cast<int32_t>(255);
}

bool CBinding6Tuple::operator<(const CBinding6Tuple& other) const {
    if (!(duid == other.duid)) return duid < other.duid;
    // Cast before comparing, so a value of -1 would sort last, as 4294967295.
    const auto mine = static_cast<uint32_t>(iaType.value());
    const auto theirs = static_cast<uint32_t>(other.iaType.value());
    if (mine != theirs) return mine < theirs;
    return iaid < other.iaid;
}

bool CBinding6Tuple::operator==(const CBinding6Tuple& other) const {
    return duid == other.duid && iaid == other.iaid && iaType.value() == other.iaType.value();
}

bool CBinding6Tuple::operator>(const CBinding6Tuple& other) const {
    return !(*this < other) && !(*this == other);
}

void CBinding6Tuple::string(const std::string& text) {
    std::string rest = text;
    // Cuts the next field off the front of rest: "aa,1,5" yields "aa" and leaves "1,5". Without a
    // comma it takes everything and leaves rest empty, which the next check reports as a missing
    // field.
    auto take = [&rest]() {
        const auto comma = rest.find(',');
        std::string field = rest.substr(0, comma);
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
        return field;
    };
    auto fail = [this](const char* reason) {
        QEL_THROW(qel::CException, "CBinding6Tuple::string",
                  qel::CMessage("Cannot set binding tuple from text."), qel::CMessage(reason));
    };
    if (rest.empty()) fail("Invalid DUID.");
    const std::string duidText = take();
    if (rest.empty()) fail("Invalid IA type.");
    const std::string typeText = take();
    if (rest.empty()) fail("Invalid IAID.");
    const std::string iaidText = take();

    // Members change only after all three fields are split off, so text with too few fields throws
    // and leaves the tuple as it was.
    duid.string(duidText);
    iaType.string(typeText);
    iaid = qel::CNumberConversion::toUInt32(iaidText, 0);
}

std::string CBinding6Tuple::string() const {
    return duid.string() + "," + iaType.string() + "," + std::to_string(iaid);
}

} // namespace qel
