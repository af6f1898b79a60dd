// fuzz/json_extract.cpp
// Feeds arbitrary text to the JSON field extraction: objects in sequence, the attribute
// values read again as nested texts, and the object splitter. Refusals are CExceptions;
// anything else (a crash, a sanitizer report, another exception) is a finding.
#include "class_a/standard/CException.h"
#include "class_a/standard/CJSON.h"
#include "class_a/standard/CStringMap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Bounded, so that a text of many objects cannot make a run slow.
constexpr int kMaxObjects = 64;

void readObjects(const std::string& text, int depth) {
    qel::CJSON json(text);
    qel::CStringMap map;
    for (int i = 0; i < kMaxObjects; ++i) {
        bool more = false;
        try {
            more = json.nextObject(map);
        } catch (const qel::CException&) {
            return;
        }
        if (!more)
            return;
        if (depth > 0)
            for (const auto& [name, value] : map)
                readObjects(value, depth - 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    readObjects(text, 2);

    std::vector<std::string> objects;
    try {
        qel::CJSON::splitObjects(text, objects);
    } catch (const qel::CException&) {
    }
    // Every field the splitter returns is a part of the input.
    size_t total = 0;
    for (const auto& object : objects)
        total += object.size();
    if (total > size)
        std::abort();
    return 0;
}
