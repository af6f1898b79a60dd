// class_a/prst_generic/tests/GenericFirebirdTest.h
#pragma once
// The generic records on the host's Firebird plug-in, with their rows read back by isql.
#include "class_a/oodb_persistence/tests/FirebirdTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {

/// The host's catalogue file of that name.
inline std::string hostCatalogue(const std::string& name) {
    std::ifstream in(std::string(QEL_HOST_DB_DIR) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The records of a host catalogue file (blank-line separated) that hold the line.
inline std::string hostRecords(const std::string& name, const std::string& line) {
    const std::string text = hostCatalogue(name);
    std::string found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\n\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string record = text.substr(start, end - start) + "\n";
        if (record.find("\n" + line + "\n") != std::string::npos ||
            record.rfind(line + "\n", 0) == 0)
            found += record + "\n";
        start = end + 2;
    }
    return found;
}

/// On a new database of the plug-in: the record tables and the test's own.
class GenericFirebirdTest : public FirebirdTest {
protected:
    explicit GenericFirebirdTest(const char* tables = "") : FirebirdTest(tables) {}
    void closeSetUps() override {}
    /// The host's link statements join whatever catalogue the test wrote: every secured record
    /// reads its domain list through them.
    void SetUp() override {
        if (_dir.read("sql_table_groups.spec").find("group=links\n") != std::string::npos) {
            FirebirdTest::SetUp();
            return;
        }
        _dir.write("sql_statements.spec", _dir.read("sql_statements.spec") + "\n" +
                                              hostRecords("sql_statements.spec", "group=links"));
        _dir.write("sql_table_groups.spec",
                   _dir.read("sql_table_groups.spec") + "\n" +
                       hostRecords("sql_table_groups.spec", "group=links"));
        FirebirdTest::SetUp();
    }

    /// The query's rows, each as its values joined by "|" (blanks at the ends trimmed).
    std::vector<std::string> tableRows(const std::string& query) {
        closeSetUps();
        const std::string out = isql("SET LIST ON;\n" + query + ";");
        std::vector<std::string> rows;
        std::string row;
        size_t start = 0;
        while (start <= out.size()) {
            size_t end = out.find('\n', start);
            if (end == std::string::npos)
                end = out.size();
            const std::string line = out.substr(start, end - start);
            start = end + 1;
            if (line.empty()) {
                if (!row.empty())
                    rows.push_back(row.substr(1));
                row.clear();
                continue;
            }
            const size_t gap = line.find(' ');
            const size_t value = gap == std::string::npos ? gap : line.find_first_not_of(' ', gap);
            std::string text = value == std::string::npos ? "" : line.substr(value);
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            row += "|" + text;
        }
        if (!row.empty())
            rows.push_back(row.substr(1));
        return rows;
    }
};

} // namespace qel::test
