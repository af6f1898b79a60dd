// class_b/dhcp/dhcp_database/tests/CReplicatePeerInfoTest.cpp
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"

#include "class_a/standard/CStringMap.h"

#include <gtest/gtest.h>

using namespace qel;

namespace {

// Builds the peer info straight from "key=value" lines, without a database. No key is required
// here, whereas the stored record's string() insists on the classes, target and console keys.
CReplicatePeerInfo fromText(const std::string& text) {
    qel::CStringMap map;
    map.assign(text);
    return CReplicatePeerInfo(map);
}

TEST(CReplicatePeerInfoText, DefaultsAndFields) {
    const CReplicatePeerInfo none;
    // An info built from nothing is disabled, but one built from a text without "enabled" is
    // enabled, as the next peer shows.
    EXPECT_FALSE(none.enabled());
    EXPECT_EQ(none.oid(), -1);
    EXPECT_EQ(none.serverIndex(), -1);

    const CReplicatePeerInfo peer = fromText("target=10.0.0.2\nconsole_user=sync\n"
                                             "console_pass=s3cret\nhb_monitor=10.0.0.2:6767\n"
                                             "oid=12\n");
    EXPECT_EQ(peer.target(), "10.0.0.2");
    // Without a "logdir" key the folder is taken from the target.
    EXPECT_EQ(peer.logdir(), "10.0.0.2");
    EXPECT_EQ(peer.consoleUser(), "sync");
    EXPECT_EQ(peer.consolePass(), "s3cret");
    EXPECT_EQ(peer.hbMonitor(), "10.0.0.2:6767");
    EXPECT_TRUE(peer.enabled());
    EXPECT_EQ(peer.oid(), 12);
    // The server index stays at -1, as none of these keys sets it.
    EXPECT_EQ(peer.serverIndex(), -1);

    const CReplicatePeerInfo other = fromText("target=a\nlogdir=peer-a\nenabled=no\n");
    EXPECT_EQ(other.logdir(), "peer-a");
    EXPECT_FALSE(other.enabled());
    EXPECT_EQ(other.hbMonitor(), "");
}

struct ClassCase {
    const char* classes;
    const char* className;
    bool takes;
};
// A class is taken when it is listed, or covered by '*' or "all", and not excluded. An exclusion
// alone includes nothing, so "!user" does not take "domain". Blanks on both sides of a name are
// trimmed, and names are matched by case.
const ClassCase kClasses[] = {
    {"", "user", false},         {"*", "user", true},
    {"all", "domain", true},     {"*, !user", "user", false},
    {"*,!user", "domain", true}, {" user ,\tdomain\t,,", "domain", true},
    {"user", "domain", false},   {"!user", "domain", false},
    {"User", "user", false},
};

TEST(CReplicatePeerInfoClasses, SplitsTrimsAndExcludes) {
    for (const auto& c : kClasses) {
        const CReplicatePeerInfo peer = fromText(std::string("classes=") + c.classes + "\n");
        EXPECT_EQ(peer.takesClass(c.className), c.takes)
            << '"' << c.classes << "\" " << c.className;
    }
    // The empty item between the commas is dropped: " a ,!b,, c\t" leaves a and c included and b
    // excluded.
    const CReplicatePeerInfo peer = fromText("classes= a ,!b,, c\t\n");
    EXPECT_EQ(peer.includedClasses(), (CReplicatePeerInfo::ClassSet{"a", "c"}));
    EXPECT_EQ(peer.excludedClasses(), (CReplicatePeerInfo::ClassSet{"b"}));
}

} // namespace

namespace {

struct FolderCase {
    const char* target;
    const char* logdir; // null: no "logdir" key
    const char* folder;
};
// Characters outside the allowed set become '_' in a target and in a given folder alike, so
// "/abs/path" is rewritten here and not refused. An empty "logdir" falls back to the target. Names
// that would be empty or only dots turn into underscores, one more than their length: "" gives
// "_", "." gives "__" and ".." gives "___".
const FolderCase kFolders[] = {
    {"10.0.0.2", nullptr, "10.0.0.2"},
    {"fe80::1%eth0", nullptr, "fe80__1_eth0"},
    {"../../etc", nullptr, ".._.._etc"},
    {"..", nullptr, "___"},
    {".", "", "__"},
    {"", nullptr, "_"},
    {"t", "/abs/path", "_abs_path"},
    {"t", "peer-1_b.x", "peer-1_b.x"},
    {"t", "a\\b", "a_b"},
};

TEST(CReplicatePeerInfoFolder, TheLogFolderIsOneSafeName) {
    for (const auto& c : kFolders) {
        std::string text = std::string("target=") + c.target + "\n";
        // A null entry leaves the key out; appending a null pointer to a string would be undefined
        // behaviour.
        if (c.logdir != nullptr)
            text += std::string("logdir=") + c.logdir + "\n";
        const CReplicatePeerInfo peer = fromText(text);
        EXPECT_EQ(peer.logdir(), c.folder) << text;
        EXPECT_TRUE(CReplicatePeerInfo::isSafeFolderName(peer.logdir())) << text;
    }
    // The check accepts ASCII letters only, so the last entry, made of two non-ASCII bytes, is
    // refused.
    for (const char* bad : {"", ".", "..", "a/b", "a b", "x\n", "\xc3\xa9"})
        EXPECT_FALSE(CReplicatePeerInfo::isSafeFolderName(bad)) << bad;
}

// If one '!' were left on the name, the excluded entry would read "!user" and '*' would still take
// "user".
TEST(CReplicatePeerInfoClasses, EveryLeadingExclamationMarkGoes) {
    const CReplicatePeerInfo peer = fromText("classes=*,!!user\n");
    EXPECT_EQ(peer.excludedClasses(), (CReplicatePeerInfo::ClassSet{"user"}));
    EXPECT_FALSE(peer.takesClass("user"));
    EXPECT_TRUE(peer.takesClass("domain"));
}

} // namespace
