// host/tests/HostTestSupport.h
#pragma once
#include "class_a/standard/tests/support/TemporaryFolder.h"
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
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

/// The length of the UTC time that leads a host log line with its space
/// ("2026-12-30T17:01:02.345Z "), or 0 when the line does not start with exactly that form.
inline size_t logTimeLength(std::string_view line) {
    static constexpr std::string_view kForm = "dddd-dd-ddTdd:dd:dd.dddZ ";
    if (line.size() < kForm.size())
        return 0;
    for (size_t i = 0; i < kForm.size(); ++i) {
        const char c = line[i];
        if (kForm[i] == 'd' ? (c < '0' || c > '9') : c != kForm[i])
            return 0;
    }
    return kForm.size();
}

/// The text with the leading UTC time of each line removed, so that tests match the rest.
inline std::string withoutLogTimes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const size_t size = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(0, size);
        out.append(line.substr(logTimeLength(line)));
        text.remove_prefix(size);
    }
    return out;
}

/// Takes a host's output as it comes, in pieces, and keeps it without the leading UTC time of
/// each line; a line is kept once it is complete, or at the end.
class LogTimeStripper {
public:
    /// Adds the piece; true when a line was completed.
    bool add(std::string_view piece, std::string& kept) {
        _raw.append(piece);
        _pending.append(piece);
        const size_t end = _pending.rfind('\n');
        if (end == std::string::npos)
            return false;
        kept += withoutLogTimes(std::string_view(_pending).substr(0, end + 1));
        _pending.erase(0, end + 1);
        return true;
    }
    /// Keeps the last line, which has no line end.
    void finish(std::string& kept) {
        kept += withoutLogTimes(_pending);
        _pending.clear();
    }
    /// Everything as it came.
    const std::string& raw() const { return _raw; }

private:
    std::string _raw;
    std::string _pending;
};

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
