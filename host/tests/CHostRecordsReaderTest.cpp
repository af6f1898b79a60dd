// host/tests/CHostRecordsReaderTest.cpp
#include "host/CHostRecordsReader.h"

#include "class_a/standard/CException.h"
#include "host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

/// Keeps each record with the line it begins on, as "line: text"; refuses "refuse".
class Reader : public qel::host::CHostRecordsReader {
public:
    explicit Reader(size_t most) : _most(most) {}
    size_t maxRecordBytes() const override { return _most; }
    void read(const std::string& path) { _read(path); }

    std::vector<std::string> records;

protected:
    void _processRecord(const std::string& record, uint32_t) override {
        records.push_back(std::to_string(recordLine()) + ": " + record);
        if (record == "refuse\n")
            _refuse(recordLine(), "Refused.");
    }
    std::string _longRecordReason() const override { return "Too long."; }

private:
    size_t _most;
};

struct ReadCase {
    const char* name;
    std::string file;
    size_t most;
    std::vector<std::string> records;
    int refusedLine; // 0: none
    const char* reason = "";
};

TEST(CHostRecordsReader, HandsOnEachRecordTrimmedWithItsFirstLineAndRefusesALongOneThere) {
    const std::string comment100 = "#" + std::string(100, 'c');
    const ReadCase cases[] = {
        {"two records", "a=1\nb=2\n\nc=3\n", 64, {"1: a=1\nb=2\n", "4: c=3\n"}, 0},
        {"blanks trimmed, CRLF ends", "  a=1 \t\r\n\tb=2\r\n\r\n", 64, {"1: a=1\nb=2\n"}, 0},
        {"comments neither kept nor counted against the limit",
         comment100 + "\n\n" + comment100 + "\nab\n" + comment100 + "\ncd\n",
         6,
         {"4: ab\ncd\n"},
         0},
        {"a record at the limit", "abc\nd\n", 6, {"1: abc\nd\n"}, 0},
        {"one byte over", "\n\nabc\nde\n", 6, {}, 3, "Too long."},
        {"blanks past the limit are trimmed, text is not",
         "abcd   \n\nabcde\n",
         5,
         {"1: abcd\n"},
         3,
         "Too long."},
        {"nothing after a refusal",
         "a\n\nrefuse\n\nb\n",
         64,
         {"1: a\n", "3: refuse\n"},
         3,
         "Refused."},
    };
    qel::host::test::TempFolder folder;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write("records", c.file);
        Reader reader(c.most);
        std::string refusal;
        try {
            reader.read(path);
        } catch (qel::CException& e) {
            refusal = e.text();
        }
        EXPECT_EQ(reader.records, c.records);
        EXPECT_EQ(refusal, c.refusedLine == 0 ? ""
                                              : "Cannot apply the record at line " +
                                                    std::to_string(c.refusedLine) + " of '" + path +
                                                    "'. (" + c.reason + ")");
    }
}

} // namespace
