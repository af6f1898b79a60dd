// bench/leasequery/ProcessUsage.h
#pragma once
// What the kernel counts for a running child process: its CPU time and its read calls.
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace bench::leasequery {

/// The fields of /proc/<pid>/stat from the state (field 3) on; none once the process is gone.
inline std::vector<std::string> statFields(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t command = text.rfind(')');
    std::vector<std::string> fields;
    if (command == std::string::npos)
        return fields;
    std::istringstream words(text.substr(command + 2));
    for (std::string field; words >> field;)
        fields.push_back(field);
    return fields;
}

/// User and system CPU time of the process so far, in seconds.
inline double cpuSeconds(pid_t pid) {
    // utime and stime are fields 14 and 15.
    const std::vector<std::string> fields = statFields(pid);
    if (fields.size() < 13)
        return 0;
    return (std::stod(fields[11]) + std::stod(fields[12])) /
           static_cast<double>(::sysconf(_SC_CLK_TCK));
}

/// True once the process has ended (a zombie not yet waited for, or gone).
inline bool ended(pid_t pid) {
    const std::vector<std::string> fields = statFields(pid);
    return fields.empty() || fields[0] == "Z" || fields[0] == "X";
}

/// The process's read calls on files so far (a database's page reads among them; a socket's
/// receives are not counted).
inline int64_t fileReads(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    int64_t value = 0;
    while (in >> name >> value)
        if (name == "syscr:")
            return value;
    return 0;
}

} // namespace bench::leasequery
