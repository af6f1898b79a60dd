// fuzz/config_read.cpp
// Reads arbitrary bytes as a configuration file or as its merge file (the input's first byte,
// even or odd, chooses): a configuration is loaded, saved and loaded again, and where the file
// form can hold its pairs each key must read back with its value; a merge file is applied over
// a small configuration. Refusals are CExceptions; anything else (a crash, a sanitizer report,
// another exception, a pair that changes on its way through the file) is a finding. The files
// are in a folder of the run's own under the working directory.
#include "class_a/extended/CConfig.h"
#include "class_a/standard/CException.h"
#include "fuzz/scratch_files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// What the file rules trim away cannot always be written back: a key or value that keeps a
// blank, a tab or a NUL byte at an end (shielded by a tab from the line's and the pair's
// trimming) is written without its shield and may read as another key next time. A file whose
// keys and values hold none of these at their ends, and no NUL byte, must read back after a
// save with every key's value as it was.
bool plain(const std::string& text) {
    const auto trimmed = [](char c) { return c == ' ' || c == '\t'; };
    return text.find('\0') == std::string::npos &&
           (text.empty() || (!trimmed(text.front()) && !trimmed(text.back())));
}

void loadSave(const std::string& path) {
    qel::CConfig first(nullptr, nullptr, path);
    if (!first.load(std::string()))
        return;
    if (!first.save(std::string()))
        std::abort();
    qel::CConfig second(nullptr, nullptr, path);
    if (!second.load(std::string()))
        __builtin_trap();
    for (const auto& [key, value] : first)
        if (!plain(key) || !plain(value))
            return;
    for (const auto& pair : first)
        if (second.get(pair.first) != first.get(pair.first))
            __builtin_trap();
}

void merge(const std::string& path, const char* data, size_t size) {
    static const char kBase[] = "a=1\nb=two\nsystem.index=0\n";
    fuzz::writeFile(path, kBase, sizeof kBase - 1);
    fuzz::writeFile(fuzz::scratchFolder() + "/" + qel::CConfig::mergeFileName(), data, size);
    qel::CConfig config(nullptr, nullptr, path);
    config.addRename("a", "renamed.a");
    config.load(std::string());
    config.merge(fuzz::scratchFolder());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string path = fuzz::scratchFolder() + "/qelhost.conf";
    const char* text = reinterpret_cast<const char*>(data) + 1;
    try {
        if (data[0] % 2 == 0) {
            fuzz::writeFile(path, text, size - 1);
            loadSave(path);
        } else {
            merge(path, text, size - 1);
        }
    } catch (const qel::CException&) {
    }
    return 0;
}
