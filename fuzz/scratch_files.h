// fuzz/scratch_files.h
// The files of the fuzz targets that read their input from a file: one folder of the run's own
// under the working directory, made once, and a write that replaces a file whole.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>

namespace fuzz {

inline const std::string& scratchFolder() {
    static const std::string path = [] {
        char name[] = "scratch-XXXXXX";
        if (::mkdtemp(name) == nullptr)
            std::abort();
        return std::string(name);
    }();
    return path;
}

inline void writeFile(const std::string& path, const char* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(data, std::streamsize(size));
}

} // namespace fuzz
