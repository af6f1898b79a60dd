// class_b/dhcp/dhcp_base/tests/CFindHelperTest.cpp
// The option-tree operations: find, count, add, replace and remove by tag path.
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;
using qel::test::expectFailure;

namespace {

class TreeTest : public ::testing::Test {
protected:
    TreeTest() : context(4) {
        context.define("43", "subencoded", "vendor-encapsulated");
        context.define("43/1", "8bit", "first");
        context.define("43/2", "string", "second");
        context.define("6", "string", "leaf");
        context.define("12", "string", "host-name");
        context.define("99", "ipaddress", "other-kind");
        store = context.store("packet-options");
    }
    COptionPtr container(std::initializer_list<uint32_t> children) {
        COptionPtr option = context.create(43);
        for (uint32_t tag : children)
            option->append(context.create(tag, option.get()), CTagPath());
        return option;
    }

    TestContext context;
    COptionPtr store;
};

TEST_F(TreeTest, FindWalksTheFirstContainerOfEachTag) {
    store->append(container({1, 2}), CTagPath());
    store->append(container({1}), CTagPath());
    COptionPtr found = store->find(CTagPath("43/2"));
    EXPECT_EQ(found->fullTagPath().string(), "43/2");
    EXPECT_EQ(found->parent()->fullTagPath().string(), "43");
    expectFailure([&] { store->find(CTagPath("43/3")); }, "Cannot find option 43/3 in option 43.",
                  "No such option.");
    expectFailure([&] { store->find(CTagPath("44")); },
                  "Cannot find option 44 in container packet-options.", "No such option.");
    expectFailure([&] { store->find(CTagPath()); },
                  "Cannot find option  in container packet-options.", "No such option.");

    COptionPtr second = store->storage<COptionPtr>()[1];
    second->append(context.create(2, second.get()), CTagPath());
    store->storage<COptionPtr>()[0]->erase(CTagPath(2u), 0);
    // Only the first 43 is searched below, even though the second holds a sub-option 2.
    EXPECT_FALSE(store->defined(CTagPath("43/2")));
}

TEST_F(TreeTest, FindByTypeNamesTheTypeFound) {
    COptionPtr other = context.create(99);
    other->attributes().setTagPath(CTagPath(12u));
    store->append(other, CTagPath());
    expectFailure([&] { store->find(CTagPath(12u), COptionType::STRING); },
                  "Cannot find option 12 in container 'packet-options' as type 'string'.",
                  "The option exists, but has type 'ipaddress'.");
    store->append(context.create(12), CTagPath());
    EXPECT_EQ(store->find(CTagPath(12u), COptionType::STRING)->attributes().type().type(),
              COptionType::STRING);
}

TEST_F(TreeTest, SearchesThroughALeafFailWithTheStorageError) {
    store->append(context.create(6), CTagPath());
    COptionPtr result;
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { store->find(CTagPath("6/1")); },
             [&] { store->find(CTagPath("6/1"), result, COptionType::UNKNOWN, 0); },
             [&] { store->defined(CTagPath("6/1")); }})
        expectFailure(call, "Cannot access storage for option 6.",
                      "Option is not of the implied type.");
}

TEST_F(TreeTest, LeafOptionsRefuseEveryTreeOperation) {
    COptionPtr leaf = context.create(6);
    COptionPtr result;
    const struct {
        const char* method;
        std::function<void()> call;
    } calls[] = {
        {"CFindHelper::defined", [&] { leaf->defined(CTagPath(1u)); }},
        {"CFindHelper::instanceCount", [&] { leaf->instanceCount(CTagPath(1u)); }},
        {"CFindHelper::erase", [&] { leaf->erase(CTagPath(1u)); }},
        {"CFindHelper::append", [&] { leaf->append(context.create(12)); }},
        {"CFindHelper::overwrite", [&] { leaf->overwrite(context.create(12)); }},
        {"CFindHelper::findInstance", [&] { leaf->findInstance(CTagPath(1u), result); }},
        {"CFindHelper::find", [&] { leaf->find(CTagPath(1u)); }},
    };
    for (const auto& c : calls) {
        auto e = expectFailure(c.call, "Invalid call.", "Method is not valid for this option type.");
        EXPECT_EQ(e.method(), c.method);
    }
    EXPECT_EQ(leaf->valueCount(), 0u);
}

TEST_F(TreeTest, EraseRemovesEveryInstanceAtTheLastDepthAndClearsTheirLinks) {
    store->append(container({1, 1, 2}), CTagPath());
    store->append(context.create(12), CTagPath());
    store->append(container({1}), CTagPath());
    COptionPtr firstChild = store->find(CTagPath("43/1"));
    store->erase(CTagPath("43/1"));
    EXPECT_EQ(firstChild->parent(), nullptr);
    EXPECT_EQ(store->storage<COptionPtr>()[0]->valueCount(), 1u);
    EXPECT_EQ(store->storage<COptionPtr>()[2]->valueCount(), 1u);
    store->erase(CTagPath());
    EXPECT_EQ(store->valueCount(), 3u);
    store->erase(CTagPath(43u));
    ASSERT_EQ(store->valueCount(), 1u);
    EXPECT_EQ(store->storage<COptionPtr>()[0]->attributes().tag(), 12u);
}

TEST_F(TreeTest, EraseKeepsTheOtherMembersInOrderAndReleasesTheRemovedOnes) {
    std::vector<uint32_t> alternating;
    for (uint32_t i = 0; i < 200; ++i)
        alternating.push_back(i % 3 == 0 ? 1 : 2);
    const std::vector<std::vector<uint32_t>> cases = {
        {}, {1}, {2}, {1, 1, 1}, {2, 2}, {1, 2, 1, 2, 1}, {2, 1}, {1, 2}, {2, 1, 1, 2}, alternating};
    for (const auto& tags : cases) {
        for (const uint32_t erased : {1u, 2u}) {
            SCOPED_TRACE(std::to_string(tags.size()) + " members, erasing " + std::to_string(erased));
            COptionPtr option = container({});
            std::vector<COptionPtr> held;
            for (size_t i = 0; i < tags.size(); ++i) {
                COptionPtr member = context.create(tags[i], option.get());
                if (tags[i] == 2)
                    member->string(std::to_string(i));
                option->append(member, CTagPath());
                held.push_back(member);
            }
            std::vector<int32_t> before;
            for (const COptionPtr& member : held)
                before.push_back(member.count());
            option->erase(CTagPath(erased));
            std::vector<std::string> expected;
            for (size_t i = 0; i < tags.size(); ++i)
                if (tags[i] != erased)
                    expected.push_back(tags[i] == 2 ? std::to_string(i) : "1");
            const auto& list = option->storage<COptionPtr>();
            ASSERT_EQ(list.size(), expected.size());
            for (size_t i = 0; i < list.size(); ++i) {
                const uint32_t tag = list[i]->definition().tag();
                EXPECT_EQ(tag == 2 ? list[i]->storage<std::string>().at(0) : "1", expected[i]);
                EXPECT_EQ(list[i]->parent(), option.get());
            }
            // The container let go of the removed members, which point nowhere.
            for (size_t i = 0; i < tags.size(); ++i) {
                EXPECT_EQ(held[i].count(), before[i] - (tags[i] == erased ? 1 : 0)) << i;
                EXPECT_EQ(held[i]->parent(), tags[i] == erased ? nullptr : option.get()) << i;
            }
        }
    }
}

TEST_F(TreeTest, EraseOfTenThousandInstancesInANestedContainerKeepsTheRestAndDuplicates) {
    COptionPtr outer = container({});
    store->append(outer, CTagPath());
    // 10,000 instances of 43/1 with one 43/2 after every hundred; one 43/2 object sits in
    // the list twice, one 43/1 object four times.
    COptionPtr twice = context.create(2, outer.get());
    twice->string(std::string("twice"));
    COptionPtr thrice = context.create(1, outer.get());
    std::vector<COptionPtr> held;
    auto& list = outer->storage<COptionPtr>();
    for (uint32_t i = 0; i < 10000; ++i) {
        list.push_back(i % 3000 == 0 ? thrice : context.create(1, outer.get()));
        if (i % 1000 == 500)
            held.push_back(list.back());
        if (i % 100 == 99) {
            COptionPtr kept = context.create(2, outer.get());
            kept->string(std::to_string(i));
            list.push_back(kept);
        }
        if (i == 5000 || i == 7000)
            list.push_back(twice);
    }
    ASSERT_EQ(store->instanceCount(CTagPath("43/1")), 10000u);
    // Counts as they were: the pools hold their entries too.
    const int32_t twiceCount = twice.count(), thriceCount = thrice.count();
    std::vector<int32_t> heldCounts;
    for (const COptionPtr& removed : held)
        heldCounts.push_back(removed.count());
    store->erase(CTagPath("43/1"));
    EXPECT_EQ(store->instanceCount(CTagPath("43/1")), 0u);
    ASSERT_EQ(list.size(), 102u);
    size_t at = 0;
    for (uint32_t i = 99; i < 10000; i += 100, ++at) {
        if (i == 5099 || i == 7099) {
            EXPECT_EQ(list[at++].get(), twice.get()) << i;
        }
        EXPECT_EQ(list[at]->storage<std::string>().at(0), std::to_string(i));
        EXPECT_EQ(list[at]->parent(), outer.get());
    }
    EXPECT_EQ(twice.count(), twiceCount);
    EXPECT_EQ(thrice.count(), thriceCount - 4);
    EXPECT_EQ(thrice->parent(), nullptr);
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(held[i]->parent(), nullptr);
        EXPECT_EQ(held[i].count(), heldCounts[i] - 1);
    }
}

TEST_F(TreeTest, AppendAddsToTheNamedContainerAndSharesTheOption) {
    COptionPtr vendor = container({});
    store->append(vendor, CTagPath());
    COptionPtr loose = context.create(1, vendor.get());
    loose->setParent(nullptr);
    COptionPtr added = store->append(loose, CTagPath(43u));
    EXPECT_EQ(added.get(), loose.get());
    EXPECT_EQ(loose->parent(), nullptr);
    COptionPtr linked = context.create(1, vendor.get());
    store->append(linked, CTagPath(43u));
    EXPECT_EQ(linked->parent(), vendor.get());
    COptionPtr intoStore = context.create(1, vendor.get());
    store->append(intoStore, CTagPath());
    EXPECT_EQ(intoStore->parent(), nullptr);
    expectFailure([&] { store->append(context.create(12), CTagPath(44u)); },
                  "Cannot append option 12 to option 44.",
                  "Suboption 44 does not exist in this container.");
    EXPECT_EQ(store->valueCount(), 2u);
}

TEST_F(TreeTest, AppendTakesOneReferenceAndLeavesTheCallersPointer) {
    COptionPtr vendor = container({});
    store->append(vendor, CTagPath());
    const struct {
        const char* path;
        COption* receiver;
        bool linked; // made with the vendor container as its parent
        COption* parentAfter;
    } rows[] = {
        {"", store.get(), false, nullptr},
        {"", store.get(), true, nullptr},
        {"43", vendor.get(), false, nullptr},
        {"43", vendor.get(), true, vendor.get()},
    };
    for (const auto& row : rows) {
        const std::string label = std::string(row.path) + (row.linked ? " linked" : " loose");
        COptionPtr option = context.create(1, vendor.get());
        if (!row.linked)
            option->setParent(nullptr);
        const uint64_t before = row.receiver->valueCount();
        const int32_t count = option.count();
        {
            COptionPtr added = store->append(option, *row.path ? CTagPath(row.path) : CTagPath());
            EXPECT_EQ(added.get(), option.get()) << label;
            EXPECT_EQ(option.count(), count + 2) << label;
        }
        EXPECT_EQ(option.count(), count + 1) << label;
        EXPECT_EQ(option->parent(), row.parentAfter) << label;
        ASSERT_EQ(row.receiver->valueCount(), before + 1) << label;
        EXPECT_EQ(row.receiver->storage<COptionPtr>().back().get(), option.get()) << label;
    }
    // The result discarded, the list holds the only new reference; removal lets it go.
    COptionPtr last = context.create(12);
    const int32_t count = last.count();
    store->append(last, CTagPath());
    EXPECT_EQ(last.count(), count + 1);
    store->erase(CTagPath(12u));
    EXPECT_EQ(last.count(), count);
}

TEST_F(TreeTest, OverwriteChangesTheFirstInstanceInPlace) {
    COptionPtr first = context.create(12);
    first->string(std::string("a"));
    COptionPtr second = context.create(12);
    second->string(std::string("b"));
    store->append(first, CTagPath());
    store->append(second, CTagPath());
    COptionPtr replacement = context.create(12);
    replacement->string(std::string("c"));
    EXPECT_EQ(store->overwrite(replacement, CTagPath()).get(), first.get());
    EXPECT_EQ(first->string(), "\"c\"");
    EXPECT_EQ(second->string(), "\"b\"");
    COptionPtr fresh = context.create(6);
    EXPECT_EQ(store->overwrite(fresh, CTagPath()).get(), fresh.get());
    expectFailure([&] { store->overwrite(context.create(12), CTagPath(44u)); },
                  "Cannot overwrite option 12 in option 44.",
                  "Suboption 44 does not exist in this container.");
}

TEST_F(TreeTest, AnEmptyOptionIsRefusedAndNothingChanges) {
    COptionPtr vendor = container({1});
    store->append(vendor, CTagPath());
    const COptionPtr empty;
    struct Case {
        bool overwrite;
        COption* container;
        const char* path;
        const char* message;
    } const cases[] = {
        {false, store.get(), "", "Cannot append an empty option to container packet-options."},
        {false, store.get(), "43", "Cannot append an empty option to option 43."},
        {false, store.get(), "43/1", "Cannot append an empty option to option 43/1."},
        {false, store.get(), "44", "Cannot append an empty option to option 44."},
        {false, vendor.get(), "", "Cannot append an empty option to option 43."},
        {false, vendor.get(), "2", "Cannot append an empty option to option 2."},
        {true, store.get(), "", "Cannot overwrite an empty option in container packet-options."},
        {true, store.get(), "43", "Cannot overwrite an empty option in option 43."},
        {true, store.get(), "44", "Cannot overwrite an empty option in option 44."},
        {true, vendor.get(), "", "Cannot overwrite an empty option in option 43."},
        {true, vendor.get(), "1", "Cannot overwrite an empty option in option 1."},
    };
    for (const Case& c : cases) {
        const CTagPath path = *c.path ? CTagPath(c.path) : CTagPath();
        if (c.overwrite)
            expectFailure([&] { c.container->overwrite(empty, path); }, c.message,
                          "The option is empty.");
        else
            expectFailure([&] { c.container->append(empty, path); }, c.message,
                          "The option is empty.");
        EXPECT_EQ(store->valueCount(), 1u) << c.message;
        EXPECT_EQ(vendor->valueCount(), 1u) << c.message;
    }
    // The tree still writes and searches as before.
    EXPECT_EQ(store->find(CTagPath("43/1"))->parent(), vendor.get());
    EXPECT_EQ(store->append(context.create(12), CTagPath())->fullTagPath().string(), "12");
}

TEST_F(TreeTest, FindInstanceStepsThroughEveryInstanceAndCountsThem) {
    for (int i = 0; i < 3; ++i)
        store->append(container({1, 1}), CTagPath());
    store->append(context.create(12), CTagPath());
    COptionPtr result;
    std::vector<int32_t> indexes;
    for (int32_t i = store->findInstance(CTagPath(43u), result); i != -1;
         i = store->findInstance(CTagPath(43u), result, i))
        indexes.push_back(i);
    EXPECT_EQ(indexes, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(store->findInstance(CTagPath(43u), result, 2), -1);
    EXPECT_EQ(store->instanceCount(CTagPath(43u)), 3u);
    EXPECT_EQ(store->instanceCount(CTagPath("43/1")), 2u);
    EXPECT_EQ(store->instanceCount(CTagPath("44/1")), 0u);
}

TEST_F(TreeTest, ContainerDestructionAndClearingLeaveNoDanglingParentLinks) {
    COptionPtr child;
    {
        COptionPtr vendor = container({1});
        child = vendor->storage<COptionPtr>()[0];
        EXPECT_EQ(child->parent(), vendor.get());
    }
    EXPECT_EQ(child->parent(), nullptr);
    COptionPtr vendor = container({2});
    COptionPtr kept = vendor->storage<COptionPtr>()[0];
    vendor->clearValues();
    EXPECT_EQ(kept->parent(), nullptr);
}

TEST_F(TreeTest, EveryMemberLetGoAtOnceNoLongerPointsToTheContainerAndOthersKeepTheirs) {
    // A container of nested containers and leaves, some also held here, one that points to
    // another container and one held twice in the list; it is emptied or destroyed.
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "emptied");
        COptionPtr other = container({});
        COptionPtr vendor = context.create(43);
        COptionPtr nested = container({1, 2, 1});
        COptionPtr leaf = context.create(2, vendor.get());
        COptionPtr foreign = context.create(1, other.get());
        auto& members = vendor->storage<COptionPtr>();
        members.push_back(context.create(1, vendor.get())); // held by the container alone
        members.push_back(nested);
        nested->setParent(vendor.get());
        members.push_back(leaf);
        members.push_back(foreign);
        members.push_back(container({2, 1})); // a container held by the container alone
        members.push_back(leaf);
        const COption* nestedChild = nested->storage<COptionPtr>()[1].get();
        if (destroy)
            vendor = COptionPtr();
        else
            vendor->clearValues();
        EXPECT_EQ(nested->parent(), nullptr);
        EXPECT_EQ(leaf->parent(), nullptr);
        EXPECT_EQ(leaf.count(), 2); // here and in its pool
        EXPECT_EQ(foreign->parent(), other.get());
        EXPECT_EQ(nested->valueCount(), 3u);
        EXPECT_EQ(nestedChild->parent(), nested.get());
        EXPECT_EQ(nested->fullTagPath().string(), "43");
        if (!destroy) {
            EXPECT_EQ(vendor->valueCount(), 0u);
            // Emptied, the container takes members again.
            vendor->append(context.create(1, vendor.get()), CTagPath());
            EXPECT_EQ(vendor->find(CTagPath(1u))->parent(), vendor.get());
        }
    }
}

TEST_F(TreeTest, AssignValuesSharesMembersWhileCloneCopiesThem) {
    COptionPtr source = container({1, 2});
    COptionPtr shared = context.create(43);
    shared->assignValues(*source.get());
    EXPECT_EQ(shared->storage<COptionPtr>()[0].get(), source->storage<COptionPtr>()[0].get());
    COptionPtr copy = source->clone(&context, nullptr);
    ASSERT_EQ(copy->valueCount(), 2u);
    EXPECT_NE(copy->storage<COptionPtr>()[0].get(), source->storage<COptionPtr>()[0].get());
    EXPECT_EQ(copy->storage<COptionPtr>()[0]->parent(), copy.get());
    EXPECT_EQ(source->storage<COptionPtr>()[0]->parent(), source.get());
    COptionPtr duplicate = context.provider.factory->duplicate(source);
    EXPECT_EQ(duplicate->storage<COptionPtr>()[1].get(), source->storage<COptionPtr>()[1].get());
}

} // namespace
