// fuzz/option_decode.cpp
// Decodes arbitrary bytes as the option area of a DHCPv4 or a DHCPv6 packet (the input's first
// byte, even or odd, chooses; the rest is the area), with the host's shipped option and vendor
// definitions, then writes the options read back to the wire, to their line form and to JSON,
// and reads those forms again. Refusals are CExceptions;
// anything else (a crash, a sanitizer report, another exception) is a finding. The definition
// files are found in QEL_DHCP_SPEC_DIR (fuzz/run_options.sh sets it).
#include "class_a/standard/CException.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/COptionInputContext.h"
#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"
#include "fuzz/dhcp_contexts.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace qel;

namespace {

COptionPtr newStore(CDHCPContext& c) {
    return c.familyProvider()->optionFactory()->createStore("fuzz-options", "option ");
}

void exercise(int family, const uint8_t* data, size_t size) {
    CDHCPContext& c = fuzz::context(family);
    COptionPtr store = newStore(c);
    // An exact copy on the heap, so that reading past the area is caught.
    std::vector<uint8_t> area(data, data + size);
    try {
        COptionInputContext input(area.data(), store.get());
        store->valueInput(area.data(), static_cast<uint32_t>(area.size()), input);
    } catch (qel::CException&) {
    }
    std::string text, json;
    try {
        std::vector<uint8_t> out(2 * size + 64);
        COptionOutputContext output(store.get());
        store->valueOutput(out.data(), static_cast<uint32_t>(out.size()), output);
    } catch (qel::CException&) {
    }
    try {
        text = store->string();
        json = store->json();
    } catch (qel::CException&) {
    }
    try {
        newStore(c)->string(text);
    } catch (qel::CException&) {
    }
    try {
        newStore(c)->json(json);
    } catch (qel::CException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    exercise(data[0] % 2 == 0 ? 4 : 6, data + 1, size - 1);
    return 0;
}
