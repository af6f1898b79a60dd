// host/tests/HostTestSupport.h
#pragma once
#include "class_a/standard/tests/TemporaryFolder.h"
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qel::host::test {

/// A fresh folder, removed with everything in it at the end.
class TempFolder : public ::qel::test::TemporaryFolder {
public:
    TempFolder() : TemporaryFolder("qel-host") {}
    std::string file(const std::string& name) const { return path(name); }
};

/// The folder of the test programs, where the build also puts the fixture plug-ins.
inline std::string buildFolder() {
    return std::filesystem::path(qel::platform::executablePath()).parent_path().string();
}

inline std::string fixturePlugin(const std::string& name) {
    return buildFolder() + "/test-plugins/" + name + ".so";
}

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

/// The lines that begin with one of the prefixes, in order.
inline std::vector<std::string> linesStartingWith(const std::string& text,
                                                  const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const auto& line : splitLines(text))
        for (const auto& p : prefixes)
            if (line.rfind(p, 0) == 0) {
                out.push_back(line);
                break;
            }
    return out;
}

} // namespace qel::host::test
