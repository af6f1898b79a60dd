// host/tests/CHostConfigTest.cpp
#include "host/CHostConfig.h"

#include "host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

using qel::host::CHostConfig;
using qel::host::test::TempFolder;

namespace {

// Pins down how an override relates to the configuration file: get() answers with the override,
// while loading, merging and saving keep the file's own value on disk. The tests write real files
// into a temporary folder and compare the saved text exactly.
TEST(CHostConfig, OverridesAreReadButNeverSaved) {
    struct Case {
        const char* file;
        const char* merge;
        const char* saved;
    };
    const Case cases[] = {
        // The file's own value comes back on save.
        {"a=1\nsystem.plugins=/usr/lib/qel\n", "set a=2\n", "a=2\nsystem.plugins=/usr/lib/qel\n"},
        // An overridden key absent from the file stays absent.
        {"a=1\n", "set a=2\n", "a=2\n"},
        // What the merge file does to the key is the file's.
        {"a=1\nsystem.plugins=/usr/lib/qel\n", "set system.plugins=/opt/qel\n",
         "a=1\nsystem.plugins=/opt/qel\n"},
        {"a=1\nsystem.plugins=/usr/lib/qel\n", "del system.plugins\n", "a=1\n"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        CHostConfig config(folder.write("qel.conf", c.file));
        // Set before load(), so reading the file's own value must not displace it.
        config.setOverride("system.plugins", "/tmp/mine");
        ASSERT_TRUE(config.load(""));
        EXPECT_EQ(config.get("system.plugins"), "/tmp/mine") << c.file;
        folder.write("merge.conf", c.merge);
        // The merge has to rewrite qel.conf by itself: no save() runs before the file is read
        // back.
        config.merge(folder.path());
        EXPECT_EQ(folder.read("qel.conf"), c.saved) << c.file << " / " << c.merge;
        EXPECT_EQ(config.get("system.plugins"), "/tmp/mine") << c.file;
    }
}

TEST(CHostConfig, AnOverrideSetAfterLoadingAppliesAtOnce) {
    TempFolder folder;
    CHostConfig config(folder.write("qel.conf", "system.plugins=/a\n"));
    ASSERT_TRUE(config.load(""));
    config.setOverride("system.plugins", "/b");
    EXPECT_EQ(config.get("system.plugins"), "/b");
    // The value "/b" is in force here, yet the file must come back with "/a".
    ASSERT_TRUE(config.save(""));
    EXPECT_EQ(folder.read("qel.conf"), "system.plugins=/a\n");
}

} // namespace
