// host/db/CFbSchema.h
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace qel::host {

/// The schema scripts shipped in host/db/schema, built into the plug-in: file name and text,
/// in file-name order. A new database runs them all, in this order.
class CFbSchema {
public:
    using Script = std::pair<std::string, std::string>;
    static const std::vector<Script>& scripts();
};

} // namespace qel::host
