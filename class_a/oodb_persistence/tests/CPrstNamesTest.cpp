// class_a/oodb_persistence/tests/CPrstNamesTest.cpp
#include "class_a/oodb_persistence/CPrstNames.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using qel::CPrstNames;

namespace {

// The accessor is stored as a function, not as its result, so a test can call it more than once
// and compare the addresses it returns.
struct NameCase {
    const std::string& (*accessor)();
    const char* text;
};

// The expected texts are spelled out because they are also table columns, selection tags and class
// names in stored rows. An altered text would no longer match data already written.
const NameCase kNames[] = {
    {&CPrstNames::link2Many, "CPrstLink2Many"},
    {&CPrstNames::link2OrderedMany, "CPrstLink2OrderedMany"},
    {&CPrstNames::linkByName, "CPrstLinkByName"},
    {&CPrstNames::biLinkMany2Many, "CPrstBiLinkMany2Many"},
    {&CPrstNames::biLink2OrderedMany, "CPrstBiLink2OrderedMany"},
    {&CPrstNames::srcAttrRef, "SRC_ATTR_REF"},
    {&CPrstNames::destAttrRef, "DEST_ATTR_REF"},
    {&CPrstNames::srcAttrName, "SRC_ATTR_NAME"},
    {&CPrstNames::destAttrName, "DEST_ATTR_NAME"},
    {&CPrstNames::destNameKey, "DEST_NAME_KEY"},
    {&CPrstNames::destSeqKey, "DEST_SEQ_KEY"},
    {&CPrstNames::destExtSeqKey, "DEST_EXT_SEQ_KEY"},
    {&CPrstNames::biSrcRef, "BI_SRC_REF"},
    {&CPrstNames::biDestRef, "BI_DEST_REF"},
    {&CPrstNames::genericAll, "generic.all"},
    {&CPrstNames::genericCount, "generic.count"},
    {&CPrstNames::link2ManySrcRefName, "link2many.src.ref_name"},
    {&CPrstNames::biLinkSrcRefName, "bilink.src.ref_name"},
    {&CPrstNames::biLinkDestRefName, "bilink.dest.ref_name"},
    {&CPrstNames::clSuffix, "_CL"},
    {&CPrstNames::scSuffix, "_SC"},
    {&CPrstNames::undefined, "undefined"},
    {&CPrstNames::indent, "  "},
};

TEST(CPrstNames, EveryTextIsMadeOnceAndKept) {
    for (const auto& c : kNames) {
        EXPECT_EQ(c.accessor(), c.text);
        // Equal addresses show that both calls return the same string and not two equal ones, so a
        // caller may keep the reference.
        EXPECT_EQ(&c.accessor(), &c.accessor()) << c.text;
    }
    EXPECT_EQ(CPrstNames::commitRatioDefault, 200000u);
}

TEST(CPrstNames, ThreadsRacingToTheFirstCallGetTheSameText) {
    // Sized before the threads start: each thread writes its own element, so the vector neither
    // moves nor needs a lock.
    std::vector<const std::string*> seen(8);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing its own copy while the
    // threads run.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &CPrstNames::biLinkDestRefName(); });
    // Joining first makes the written pointers visible to the comparison below.
    for (auto& t : threads)
        t.join();
    for (const std::string* text : seen)
        EXPECT_EQ(text, &CPrstNames::biLinkDestRefName());
}

} // namespace
