// host/db/CFbScript.h
#pragma once
#include <string>
#include <vector>

namespace qel::host {

class CFbAttachment;

/// Schema scripts in the form isql reads: ";" ends a statement, "SET TERM" changes that
/// terminator (for procedure bodies), comments and quoted texts are kept as they are.
class CFbScript {
public:
    /// The statements of the text, without terminators, "SET TERM" and "COMMIT".
    static std::vector<std::string> statements(const std::string& text);
    /// Runs every statement in a transaction of its own; the name labels failures.
    static void run(CFbAttachment& attachment, const std::string& text, const std::string& name);
};

} // namespace qel::host
