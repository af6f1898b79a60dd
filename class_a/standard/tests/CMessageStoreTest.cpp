// class_a/standard/tests/CMessageStoreTest.cpp
#include "class_a/standard/CMessageStore.h"
#include "class_a/standard/CMessage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using qel::CMessage;
using qel::CMessageEntry;
using qel::CMessageStore;

namespace {

class MessageStore : public ::testing::Test {
protected:
    void SetUp() override {
        CMessageEntry started(1001);
        started.setText("de_DE", "Gestartet %1.");
        store.setEntry("Started %1.", started);
        CMessageEntry stopped; // no id
        stopped.setText("de_DE", "Angehalten.");
        stopped.setText("en_US", "Stopped (en).");
        store.setEntry("Stopped.", stopped);
        CMessageEntry blank(5);
        blank.setText("de_DE", "");
        store.setEntry("Blank.", blank);
    }
    CMessageStore store;
};

struct TranslateCase {
    const char* format;
    const char* locale;
    const char* translated;
    int32_t id;
};

const TranslateCase kTranslations[] = {
    {"Started %1.", "de_DE", "Gestartet %1.", 1001},
    {"Started %1.", "fr_FR", "Started %1.", 1001}, // no fr_FR and no en_US text
    {"Stopped.", "de_DE", "Angehalten.", -1},
    {"Stopped.", "fr_FR", "Stopped (en).", -1},  // the en_US text stands in
    {"Blank.", "de_DE", "Blank.", 5},            // an empty text translates nothing
    {"started %1.", "de_DE", "started %1.", -1}, // lookups are exact
    {"Started  %1.", "de_DE", "Started  %1.", -1},
    {"Unknown.", "de_DE", "Unknown.", -1},
};

} // namespace

TEST_F(MessageStore, TranslatesTheFormatAndSetsTheId) {
    for (const auto& c : kTranslations) {
        CMessage m(c.format, "tallyhook");
        m.setId(42);
        m << "x";
        store.translate(m, c.locale);
        EXPECT_EQ(m.format(), c.translated) << c.format << " / " << c.locale;
        EXPECT_EQ(m.id(), c.id) << c.format << " / " << c.locale;
        EXPECT_EQ(m.module(), "tallyhook");
        EXPECT_EQ(m.args().count(), 1u);
    }
}

TEST_F(MessageStore, TranslatedPlaceholdersTakeTheArguments) {
    CMessage m("Started %1.");
    m << "pool";
    EXPECT_EQ(m.text(), "Started pool.");
    store.translate(m, "de_DE");
    EXPECT_EQ(m.text(), "Gestartet pool.");
}

TEST_F(MessageStore, TranslatesPlainTexts) {
    for (const auto& c : kTranslations) {
        std::string text = c.format;
        store.translate(text, c.locale);
        EXPECT_EQ(text, c.translated) << c.format << " / " << c.locale;
    }
}

TEST_F(MessageStore, ALaterEntryReplacesTheEarlierOne) {
    CMessageEntry again(2002);
    again.setText("fr_FR", "Démarré %1.");
    store.setEntry("Started %1.", again);
    CMessage m("Started %1.");
    store.translate(m, "de_DE");
    EXPECT_EQ(m.format(), "Started %1.");
    EXPECT_EQ(m.id(), 2002);
    ASSERT_EQ(store.messages().size(), 3u);
    EXPECT_EQ(store.messages().at("Started %1.").texts().size(), 1u);
}

TEST(CMessageStoreLocales, SplitsAtCommasAndTrimsBlanksAndTabs) {
    struct Case {
        const char* text;
        std::set<std::string> locales;
    };
    const Case cases[] = {
        {" de_DE ,\tfr_FR", {"de_DE", "fr_FR"}},
        {"", {}},
        {"a,,b", {"a", "", "b"}},
        {"en_US,en_US", {"en_US"}},
        {"*", {"*"}},
        {"x,", {"x"}},
        {" \t ", {""}},
    };
    for (const auto& c : cases) {
        CMessageStore store;
        store.setLocales(c.text);
        EXPECT_EQ(store.locales(), c.locales) << '"' << c.text << '"';
    }
}

TEST(CMessageStoreLocales, EarlierMembersStay) {
    CMessageStore store;
    store.setLocales("de_DE");
    store.setLocales("fr_FR, de_DE");
    EXPECT_EQ(store.locales(), (std::set<std::string>{"de_DE", "fr_FR"}));
}

TEST(CMessageEntryText, FallsBackToEnglishThenToNothing) {
    CMessageEntry e;
    EXPECT_EQ(e.id(), -1);
    EXPECT_EQ(e.text("de_DE"), "");
    e.setText("en_US", "English");
    EXPECT_EQ(e.text("de_DE"), "English");
    e.setText("de_DE", "Deutsch");
    EXPECT_EQ(e.text("de_DE"), "Deutsch");
    e.setText("de_DE", "Neu");
    EXPECT_EQ(e.text("de_DE"), "Neu");
    EXPECT_EQ(e.text("en_US"), "English");
    EXPECT_EQ(e.text(""), "English");
}
