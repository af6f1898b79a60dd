// host/db/tests/probe/FbShutdownProbe.cpp
// Opens work on a database as the host's database plug-in does, without the engine linked in
// (as the host and its plug-ins run), and ends as the mode says:
//   left-open  exits with the work open
//   held       shuts Firebird down, then calls each handle and lets them go
//   closed     closes the work, then exits
// Prints what it saw on standard output; exit status 0 when it ran to its end.
#include "class_a/standard/CException.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbClient.h"
#include "host/db/CFbResultSet.h"
#include "host/db/CFbStatement.h"
#include "host/db/CFbTransaction.h"

#include <ibase.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace qel;
using namespace qel::host;

/// What a copy holds open: an attachment, a read transaction, a prepared statement and a cursor
/// past its first row.
struct OpenWork {
    explicit OpenWork(const std::string& file)
        : attachment(CFbAttachment::attach(file, -1)),
          transaction(attachment->begin(CFbAttachment::Access::Read)),
          statement(attachment->prepare(*transaction,
                                        "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS", "tables")),
          rows(statement->open(*transaction)) {
        if (!rows->fetch())
            std::_Exit(3);
    }
    std::unique_ptr<CFbAttachment> attachment;
    std::unique_ptr<CFbTransaction> transaction;
    std::unique_ptr<CFbStatement> statement;
    std::unique_ptr<CFbResultSet> rows;
};

void held(const std::string& file) {
    auto work = std::make_unique<OpenWork>(file);
    fb_shutdown(0, fb_shutrsn_app_stopped);
    std::printf("stopped %d\n", CFbClient::stopped() ? 1 : 0);
    int refused = 0;
    int named = 0;
    auto refuses = [&](auto call) {
        try {
            call();
        } catch (CException& e) {
            ++refused;
            named += e.text().find("Cannot reach the database engine.") != std::string::npos;
        }
    };
    refuses([&] { work->rows->fetch(); });
    refuses([&] { work->statement->open(*work->transaction); });
    refuses([&] { work->attachment->begin(CFbAttachment::Access::Write); });
    refuses([&] {
        work->attachment->prepare(*work->transaction, "SELECT 1 FROM RDB$DATABASE", "one");
    });
    refuses([&] { work->transaction->commit(); });
    // A new attachment goes to the dispatcher, which refuses it in its own words.
    refuses([&] { CFbAttachment::attach(file, -1); });
    work.reset();
    std::printf("refused %d, %d by the engine's absence\n", refused, named);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    ::alarm(60);
    const std::string mode = argv[1];
    const std::string file = argv[2];
    std::printf("provider %s\n", CFbClient::instance().direct() ? "engine" : "dispatcher");
    if (mode == "left-open") {
        new OpenWork(file);
    } else if (mode == "held") {
        held(file);
    } else if (mode == "closed") {
        OpenWork work(file);
        work.rows->close();
        work.transaction->commit();
    } else {
        return 2;
    }
    std::printf("%s: done\n", mode.c_str());
    std::fflush(stdout);
    std::exit(0);
}
