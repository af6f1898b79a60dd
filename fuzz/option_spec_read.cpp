// fuzz/option_spec_read.cpp
// Reads arbitrary bytes as an option or vendor definition file, the way the host reads its
// specfiles, and files what it read in a lookup as the host does. The input's first byte
// chooses the reader (0 mod 3: DHCPv4 options, 1: DHCPv6 options, 2: vendors); the rest is
// the file, alone in a folder of its own under the working directory, so that what it
// includes is itself or nothing. Refusals are CExceptions; anything else (a crash, a
// sanitizer report, another exception) is a finding.
#include "class_a/standard/CException.h"
#include "class_b/dhcp/dhcp_base/COptionLookup.h"
#include "class_b/dhcp/dhcp_base/CVendorLookup.h"
#include "fuzz/scratch_files.h"
#include "host/dhcp/COptionSpecReader.h"
#include "host/dhcp/CVendorSpecReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const char* name = "input.specfile";
    fuzz::writeFile(fuzz::scratchFolder() + "/" + name, reinterpret_cast<const char*>(data) + 1,
                    size - 1);
    try {
        if (data[0] % 3 == 2) {
            qel::host::CVendorSpecReader reader(nullptr);
            reader.execute(fuzz::scratchFolder(), name);
            qel::CVendorLookup(nullptr).add(reader.definitions());
        } else {
            qel::host::COptionSpecReader reader(nullptr, data[0] % 3 == 0 ? 255 : 65535);
            reader.execute(fuzz::scratchFolder(), name);
            qel::COptionLookup(nullptr).add(reader.definitions());
        }
    } catch (const qel::CException&) {
    }
    return 0;
}
