#pragma once
// Runs a shell command for a test and gives what it printed with its exit status.
#include <array>
#include <cstdio>
#include <string>

namespace qel::test {

struct CommandOutput {
    std::string text;
    int status = -1; ///< as pclose gives it; -1 when the command could not start
};

inline CommandOutput runCommand(const std::string& command) {
    CommandOutput result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    std::array<char, 4096> buffer;
    size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.text.append(buffer.data(), got);
    result.status = ::pclose(pipe);
    return result;
}

} // namespace qel::test
