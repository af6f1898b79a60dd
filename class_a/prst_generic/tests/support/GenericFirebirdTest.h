// class_a/prst_generic/tests/support/GenericFirebirdTest.h
#pragma once
// The generic records on the host's Firebird plug-in, with their rows read back by isql.
#include "class_a/oodb_persistence/tests/support/FirebirdTestSupport.h"
#include "class_a/prst_generic/tests/support/HostCatalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {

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
    /// The host's statements of the link tables and of the domain records join whatever
    /// catalogue the test wrote (those of names it lacks): every secured record reads its
    /// domain list through them.
    void SetUp() override {
        std::string statements = _dir.read("sql_statements.spec");
        std::string groups = _dir.read("sql_table_groups.spec");
        for (const char* group :
             {"links", "domains", "domaingroups", "domainnameids", "domainmships"}) {
            const std::string line = std::string("group=") + group;
            if (groups.find("\n" + line + "\n") == std::string::npos)
                groups += "\n" + hostRecords("sql_table_groups.spec", line);
            for (const std::string& record : splitRecords(hostRecords("sql_statements.spec", line)))
                if (statements.find(record.substr(0, record.find('\n') + 1)) == std::string::npos)
                    statements += "\n" + record + "\n";
        }
        _dir.write("sql_statements.spec", statements);
        _dir.write("sql_table_groups.spec", groups);
        FirebirdTest::SetUp();
    }
    static std::vector<std::string> splitRecords(const std::string& text) {
        std::vector<std::string> records;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\n\n", start);
            if (end == std::string::npos)
                end = text.size();
            if (end > start)
                records.push_back(text.substr(start, end - start) + "\n");
            start = end + 2;
        }
        return records;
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

/// The text without the lines that begin with one of the keys and "=".
inline std::string withoutKeys(const std::string& text, std::initializer_list<const char*> keys) {
    std::string kept;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size() - 1;
        const std::string line = text.substr(start, end + 1 - start);
        bool drop = false;
        for (const char* key : keys)
            drop = drop || line.rfind(std::string(key) + "=", 0) == 0;
        if (!drop)
            kept += line;
        start = end + 1;
    }
    return kept;
}

/// The text without its "oid" and "mod_time" lines.
inline std::string withoutOidAndTime(const std::string& text) {
    return withoutKeys(text, {"oid", "mod_time"});
}

} // namespace qel::test
