// class_b/dhcp/leasecast/tests/CWriterPeerSetTest.cpp
#include "class_b/dhcp/leasecast/CWriterPeerSet.h"

#include "class_a/standard/CStringMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qel::CReplicatePeerInfo;
using qel::CWriterPeerSet;

namespace {

// Checks which changes a replication peer takes, judged by the record's class and the server the
// change was made on. Peers are built from lines of key=value text, and their server index is set
// afterwards. One table drives both the static test of a single peer and a set holding just that
// peer, and the two must agree; a second test covers sets of more than one peer and their
// replacement.
CReplicatePeerInfo peer(const std::string& text, int32_t index) {
    qel::CStringMap map;
    map.assign(text);
    CReplicatePeerInfo info(map);
    info.setServerIndex(index);
    return info;
}

struct TakesCase {
    const char* name;
    std::string peer;
    int32_t index; ///< the peer's server index, -1 unknown
    const char* recordClass;
    int32_t server; ///< where the change was made
    bool takes;
};

// The second and third rows differ in the peer's index alone: index 2 equals the origin 2 and the
// change is withheld, while -1 matches no server and the change is taken.
const TakesCase kTakes[] = {
    {"an enabled peer of every class", "target=t\nclasses=*\n", 2, "keyvalue", 1, true},
    {"the peer the change was made on", "target=t\nclasses=*\n", 2, "keyvalue", 2, false},
    {"a peer whose index is not known", "target=t\nclasses=*\n", -1, "keyvalue", 2, true},
    {"a disabled peer", "target=t\nclasses=*\nenabled=false\n", 2, "keyvalue", 1, false},
    {"a class the peer leaves out", "target=t\nclasses=*,!keyvalue\n", 2, "keyvalue", 1, false},
    {"a peer of other classes", "target=t\nclasses=domain\n", 2, "keyvalue", 1, false},
};

TEST(CWriterPeerSet, APeerTakesWhatItsLogWouldTake) {
    for (const auto& c : kTakes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CWriterPeerSet::takes(peer(c.peer, c.index), c.recordClass, c.server), c.takes);
        CWriterPeerSet set;
        EXPECT_FALSE(set.anyTakes(c.recordClass, c.server)) << "no peer takes anything";
        set.assign({peer(c.peer, c.index)});
        EXPECT_EQ(set.anyTakes(c.recordClass, c.server), c.takes);
    }
}

// Of two hosts' changes, only those of the other peer's origin go to no one.
TEST(CWriterPeerSet, AChangeNoPeerTakesIsOneMadeOnTheOnlyPeer) {
    CWriterPeerSet set;
    // A change made on server 1 is withheld from the first peer but still goes to the one with
    // index 3, so the set as a whole takes it.
    set.assign({peer("target=a\nclasses=*\n", 1), peer("target=c\nclasses=*\n", 3)});
    EXPECT_TRUE(set.anyTakes("keyvalue", 1));
    EXPECT_TRUE(set.anyTakes("keyvalue", 2));
    // assign replaces the earlier peers instead of adding to them: with index 3 gone, a change
    // made on server 1 has no taker left.
    set.assign({peer("target=a\nclasses=*\n", 1)});
    EXPECT_FALSE(set.anyTakes("keyvalue", 1));
    EXPECT_TRUE(set.anyTakes("keyvalue", 2));
}

} // namespace
