// class_a/standard/tests/CMessageStoreLocaleFileTest.cpp
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CMessageStore.h"
#include "class_a/standard/CNumberConversionException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using qel::CMessage;
using qel::CMessageStore;
using qel::test::expectFailure;

namespace {

class CMessageStoreLocaleFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qel-msgfile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }

    // Writes the file and reads it into the store with the given locale list.
    void read(CMessageStore& store, const std::string& locales, const std::string& content) {
        {
            std::ofstream out(_dir / "messages.txt", std::ios::binary);
            out << content;
        }
        store.setLocales(locales);
        store.execute(_dir.string(), "messages.txt");
    }

    std::filesystem::path _dir;
};

// translate of the format text for the locale: the resulting format and id.
std::pair<std::string, int32_t> lookup(const CMessageStore& store, const std::string& format,
                                       const std::string& locale) {
    CMessage message(format);
    message.setId(77);
    store.translate(message, locale);
    return {message.format(), message.id()};
}

const char* const kStarted = "id=1001\n"
                             "description=Startup\n"
                             "en_US=Started %1.\n"
                             "de_DE=Gestartet %1.\n";

TEST_F(CMessageStoreLocaleFile, RecordGivesIdAndTheRetainedLocaleTexts) {
    CMessageStore store;
    read(store, "de_DE", kStarted);
    EXPECT_EQ(lookup(store, "Started %1.", "de_DE"),
              std::make_pair(std::string("Gestartet %1."), 1001));
    // Neither fr_FR nor a retained en_US text: the format stays, the id is set.
    EXPECT_EQ(lookup(store, "Started %1.", "fr_FR"),
              std::make_pair(std::string("Started %1."), 1001));
    ASSERT_EQ(store.messages().count("Started %1."), 1u);
    const auto& texts = store.messages().at("Started %1.").texts();
    EXPECT_EQ(texts.size(), 1u); // description and id are no locales
    CMessage message("Started %1.");
    message << "x";
    store.translate(message, "de_DE");
    EXPECT_EQ(message.text(), "Gestartet x.");
}

TEST_F(CMessageStoreLocaleFile, StarRetainsEveryLocaleButNotTheDescription) {
    CMessageStore store;
    read(store, "*", std::string(kStarted) + "fr_FR=Démarré %1.\n");
    const auto& texts = store.messages().at("Started %1.").texts();
    EXPECT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts.at("en_US"), "Started %1.");
    EXPECT_EQ(texts.at("de_DE"), "Gestartet %1.");
    EXPECT_EQ(texts.at("fr_FR"), "Démarré %1.");
    EXPECT_EQ(texts.count("description"), 0u);
}

TEST_F(CMessageStoreLocaleFile, FirstEnglishValueIsTheKeyAndTheLastIsTheText) {
    CMessageStore store;
    read(store, "en_US", "en_US=Stopped.\nen_US=Halted.\nid=5\nid=6\nde_DE=x\n");
    EXPECT_EQ(lookup(store, "Stopped.", "en_US"), std::make_pair(std::string("Halted."), 5));
    // No de_DE retained: falls back to the retained en_US text.
    EXPECT_EQ(lookup(store, "Stopped.", "de_DE"), std::make_pair(std::string("Halted."), 5));
    EXPECT_EQ(store.messages().count("Halted."), 0u);
}

TEST_F(CMessageStoreLocaleFile, MissingOrEmptyIdGivesMinusOne) {
    CMessageStore store;
    read(store, "de_DE", "en_US=A.\nde_DE=a.\n\nid=\nen_US=B.\n");
    EXPECT_EQ(lookup(store, "A.", "de_DE"), std::make_pair(std::string("a."), -1));
    EXPECT_EQ(lookup(store, "B.", "de_DE"), std::make_pair(std::string("B."), -1));
    EXPECT_EQ(lookup(store, "Unknown.", "de_DE"), std::make_pair(std::string("Unknown."), -1));
}

TEST_F(CMessageStoreLocaleFile, LaterRecordReplacesTheWholeEntry) {
    CMessageStore store;
    read(store, "de_DE,fr_FR",
         "id=1\nen_US=Hi.\nde_DE=Hallo.\nfr_FR=Salut.\n\n"
         "id=2\nen_US=Hi.\nde_DE=Servus.\n");
    EXPECT_EQ(lookup(store, "Hi.", "de_DE"), std::make_pair(std::string("Servus."), 2));
    EXPECT_EQ(lookup(store, "Hi.", "fr_FR"), std::make_pair(std::string("Hi."), 2));
}

TEST_F(CMessageStoreLocaleFile, LookupsAreExact) {
    CMessageStore store;
    read(store, "de_DE", kStarted);
    EXPECT_EQ(lookup(store, "started %1.", "de_DE"),
              std::make_pair(std::string("started %1."), -1));
    EXPECT_EQ(lookup(store, "Started  %1.", "de_DE"),
              std::make_pair(std::string("Started  %1."), -1));
    EXPECT_EQ(lookup(store, "Started %1. ", "de_DE"),
              std::make_pair(std::string("Started %1. "), -1));
}

TEST_F(CMessageStoreLocaleFile, ReadsCrLfCommentsAndNoFinalLineFeed) {
    CMessageStore store;
    read(store, "de_DE",
         "# message locale file\r\n"
         "\r\n"
         "id=1\r\n"
         "# between lines of a record\r\n"
         "  en_US = One %1. \r\n"
         "de_DE=Eins %1.\r\n"
         "\r\n"
         "\r\n"
         "id=2\r\n"
         "en_US=Two.\r\n"
         "de_DE=Zwei.");
    EXPECT_EQ(store.messages().size(), 2u);
    EXPECT_EQ(lookup(store, "One %1.", "de_DE"), std::make_pair(std::string("Eins %1."), 1));
    EXPECT_EQ(lookup(store, "Two.", "de_DE"), std::make_pair(std::string("Zwei."), 2));
}

TEST_F(CMessageStoreLocaleFile, FilterAppliesWhileReading) {
    CMessageStore store;
    read(store, "de_DE", "en_US=Hi.\nfr_FR=Salut.\n");
    store.setLocales("fr_FR");
    EXPECT_EQ(lookup(store, "Hi.", "fr_FR"), std::make_pair(std::string("Hi."), -1));
}

TEST_F(CMessageStoreLocaleFile, RecordWithoutEnglishStopsTheFileWithItsLine) {
    std::string content = "en_US=Kept.\nde_DE=Behalten.\n\n"; // lines 1 to 3
    for (int i = 4; i <= 38; ++i)
        content += "# filler\n";
    content += "de_DE=Ohne Schluessel.\n"; // line 39; the blank line 40 ends the record
    content += "\nen_US=Never read.\n";
    CMessageStore store;
    const auto e =
        expectFailure([&] { read(store, "de_DE", content); },
                      "Invalid record at line 40 in message locale file " +
                          (_dir / "messages.txt").string() + ".",
                      "Missing key 'en_US'.");
    EXPECT_EQ(e.method(), "CMessageStore::_processRecord");
    EXPECT_EQ(e.module(), "standard");
    EXPECT_EQ(e.severity(), 4);
    EXPECT_EQ(e.errorCode(), 0);
    EXPECT_EQ(store.messages().size(), 1u);
    EXPECT_EQ(lookup(store, "Kept.", "de_DE"), std::make_pair(std::string("Behalten."), -1));
}

TEST_F(CMessageStoreLocaleFile, NonNumericIdStopsTheFile) {
    CMessageStore store;
    bool thrown = false;
    try {
        read(store, "de_DE", "en_US=A.\n\nid=abc\nen_US=B.\n\nen_US=C.\n");
    } catch (const qel::CNumberConversionException& e) {
        thrown = true;
        EXPECT_EQ(const_cast<qel::CNumberConversionException&>(e).message().text(),
                  "Cannot deserialize number 'abc' from text.");
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(store.messages().size(), 1u);
    EXPECT_EQ(store.messages().count("A."), 1u);
}

TEST_F(CMessageStoreLocaleFile, MissingFileIsReportedByTheReader) {
    CMessageStore store;
    store.setLocales("de_DE");
    expectFailure([&] { store.execute(_dir.string(), "absent.txt"); },
                  "Cannot open file '" + (_dir / "absent.txt").string() + "'.",
                  "No such file or directory");
    EXPECT_TRUE(store.messages().empty());
}

} // namespace
