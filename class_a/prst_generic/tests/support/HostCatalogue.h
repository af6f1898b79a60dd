// class_a/prst_generic/tests/support/HostCatalogue.h
#pragma once
#include <fstream>
#include <sstream>
#include <string>

namespace qel::test {

/// The host's catalogue file of that name.
inline std::string hostCatalogue(const std::string& name) {
    std::ifstream in(std::string(QEL_HOST_DB_DIR) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace qel::test
