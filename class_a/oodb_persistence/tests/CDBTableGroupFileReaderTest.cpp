// class_a/oodb_persistence/tests/CDBTableGroupFileReaderTest.cpp
#include "class_a/oodb_persistence/CDBTableGroupFileReader.h"

#include "class_a/oodb_persistence/tests/CatalogueTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using qel::CDBTableGroupFileReader;
using qel::CDBTableGroupSpec;
using qel::CException;
using qel::test::expectFailure;

namespace {

const char* const kHeader = "spec_name=groups\n\n";

class CDBTableGroupFileReaderTest : public qel::test::CatalogueTest {
protected:
    void read(const std::string& content) {
        write("g.spec", content);
        _reader.execute(_dir.path(), "g.spec");
    }

    CDBTableGroupFileReader _reader{&_controller};
};

TEST_F(CDBTableGroupFileReaderTest, ReadsGroupsWithTheirTables) {
    read(std::string(kHeader) +
         "group=bindings\n"
         "description=Lease bindings, both families\n"
         "tables= DHCP4_BINDING , DHCP6_BINDING,DHCP?_FO_BINDING\n"
         "\n"
         "group=everything\n"
         "tables=*\n"
         "\n");
    ASSERT_TRUE(_reader.hasGroup("bindings"));
    const CDBTableGroupSpec& bindings = _reader.find("bindings");
    EXPECT_EQ(bindings.group(), "bindings");
    EXPECT_EQ(bindings.description(), "Lease bindings, both families");
    EXPECT_EQ(bindings.tables(), (CDBTableGroupSpec::Tables{"DHCP4_BINDING", "DHCP6_BINDING",
                                                            "DHCP?_FO_BINDING"}));
    EXPECT_TRUE(bindings.contains("DHCP6_BINDING"));
    EXPECT_TRUE(bindings.contains("DHCP4_FO_BINDING"));
    EXPECT_FALSE(bindings.contains("DHCP4_POOL"));
    EXPECT_TRUE(_reader.find("everything").contains("ANY_TABLE"));
    EXPECT_TRUE(_reader.find("everything").contains(""));
    EXPECT_EQ(_reader.find("everything").description(), "");
}

TEST_F(CDBTableGroupFileReaderTest, EmptyValuesStandAsUndefined) {
    read(std::string(kHeader) + "group=\ntables=\n\n");
    const CDBTableGroupSpec& spec = _reader.find("<undefined>");
    EXPECT_EQ(spec.tables(), (CDBTableGroupSpec::Tables{"<undefined>"}));
}

TEST_F(CDBTableGroupFileReaderTest, LaterGroupOfTheSameNameReplacesTheTablesWhole) {
    read(std::string(kHeader) + "group=g\ntables=A,B\ndescription=first\n\ngroup=g\ntables=C\n\n");
    EXPECT_EQ(_reader.groups().size(), 1u);
    EXPECT_EQ(_reader.find("g").tables(), (CDBTableGroupSpec::Tables{"C"}));
    EXPECT_EQ(_reader.find("g").description(), "");
}

TEST_F(CDBTableGroupFileReaderTest, UnknownGroupIsAbsentAndFindFails) {
    read(std::string(kHeader) + "group=g\ntables=A\n\n");
    for (const char* name : {"G", "g ", "none"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(_reader.hasGroup(name));
        CException e = expectFailure([&] { _reader.find(name); },
                                     std::string("Cannot locate table group '") + name + "'.",
                                     "Group does not exist.");
        EXPECT_EQ(e.method(), "CDBTableGroupFileReader::find");
        EXPECT_EQ(e.module(), "oodb_persistence");
    }
}

TEST_F(CDBTableGroupFileReaderTest, GroupsOfIncludedFilesJoinTheCatalogue) {
    write("groups/dhcp.inc", "h=1\n\ngroup=dhcp\ntables=DHCP*\n\n");
    write("groups/skip.txt", "h=1\n\ngroup=skipped\ntables=X\n\n");
    read("spec_name=groups\ninclude=groups\n\ngroup=top\ntables=T\n\n");
    EXPECT_TRUE(_reader.hasGroup("dhcp"));
    EXPECT_TRUE(_reader.hasGroup("top"));
    EXPECT_FALSE(_reader.hasGroup("skipped"));
}

struct GroupFailure {
    const char* name;
    std::string content; // after the header
    uint32_t line;
    const char* reason;
};

TEST_F(CDBTableGroupFileReaderTest, RefusesRecordsWithoutGroupOrTablesOrWithAnUnknownKey) {
    const GroupFailure cases[] = {
        {"no group", "tables=A\n\n", 4, "Missing key 'group'."},
        {"no tables", "group=g\ndescription=d\n\n", 5, "Missing key 'tables'."},
        {"group checked first", "description=d\n\n", 4, "Missing key 'group'."},
        {"case of keys counts", "Group=g\ntables=A\n\n", 5, "Missing key 'group'."},
        {"unknown key", "group=g\ntables=A\nstatement=x\n\n", 6, "Unrecognized key 'statement'."},
        {"smallest unknown key", "group=g\ntables=A\nzz=1\nTABLES=B\n\n", 7,
         "Unrecognized key 'TABLES'."},
        {"second record", "group=a\ntables=A\n\ngroup=b\ntables=B\nname\n\n", 9,
         "Unrecognized key 'name'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write("g.spec", kHeader + c.content);
        CDBTableGroupFileReader reader(&_controller);
        CException e = expectRecordFailure(
            [&] { reader.execute(_dir.path(), "g.spec"); }, path, c.line,
            "Invalid record at line " + std::to_string(c.line) + " in table group file.",
            c.reason);
        EXPECT_EQ(e.method(), "CDBTableGroupFileReader::_processRecord");
        EXPECT_EQ(e.module(), "oodb_persistence");
        EXPECT_EQ(e.file(), "class_a/oodb_persistence/CDBTableGroupFileReader.cpp");
        EXPECT_EQ(e.severity(), CException::Error);
        EXPECT_FALSE(reader.hasGroup("b")) << "a failing record is not stored";
    }
}

TEST_F(CDBTableGroupFileReaderTest, BadFilesFailInTheSpecFileReader) {
    expectFailure([&] { _reader.execute(_dir.path(), "none.spec"); },
                  "Cannot open spec file '" + _dir.path("none.spec") + "'.",
                  "No such file or directory");
    const std::string path = write("plain.spec", "group=g\ntables=A\n\n");
    expectFailure([&] { _reader.execute(_dir.path(), "plain.spec"); },
                  "File " + path + " is not a valid spec file.",
                  "Missing header key 'spec_name'.");
}

} // namespace
