// fuzz/where_template.cpp
// Reads arbitrary text as a stored query's where template over one class, takes the
// placeholders of three argument names and checks the condition. A template the check takes
// must become, with each taken placeholder replaced by one "?", a text of exactly that many
// marks; a longer or shorter count would bind values to the wrong marks or into SQL text.
// Refusals are CExceptions; anything else (a crash, a sanitizer report, another exception, a
// count of marks that differs) is a finding.
#include "class_a/prst_generic/CSQLWhereTemplate.h"
#include "class_a/standard/CException.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::set<std::string> kColumns = {"NAME", "ADDRESS", "LEASE_TIME", "STATE"};
    static const std::string kClass = "CLease";
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        qel::CSQLWhereTemplate parsed(text);
        std::vector<std::pair<size_t, size_t>> places;
        for (const char* name : {"name", "address", "state"}) {
            size_t begin = 0, end = 0;
            if (parsed.takePlaceholder(name, begin, end))
                places.emplace_back(begin, end);
        }
        parsed.check(kColumns, kClass);
        std::sort(places.begin(), places.end());
        std::string where;
        size_t copied = 0;
        for (const auto& [begin, end] : places) {
            where += parsed.text().substr(copied, begin - copied) + "?";
            copied = end;
        }
        where += parsed.text().substr(copied);
        if (qel::CSQLWhereTemplate::marks(where) != places.size())
            __builtin_trap();
    } catch (const qel::CException&) {
    }
    return 0;
}
