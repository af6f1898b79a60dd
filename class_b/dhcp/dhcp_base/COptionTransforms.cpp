// class_b/dhcp/dhcp_base/COptionTransforms.cpp
#include "class_b/dhcp/dhcp_base/COptionTransforms.h"

#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/COption.h"

#include <map>
#include <vector>

namespace qel {

namespace {

using Options = std::vector<COptionPtr>;

// The options of a store grouped by tag, ascending; each group in store order.
std::map<uint32_t, Options> byTag(const COptionPtr& store) {
    // Grouping in a std::map is what gives the set operations their ascending tag order. Within a
    // group, push_back keeps store order, so "the first n instances" of a tag means the n that
    // come first in the store.
    std::map<uint32_t, Options> groups;
    // Only the store's own list is walked. Options nested inside a container option stay inside it
    // and are not grouped separately.
    for (const COptionPtr& option : store->storage<COptionPtr>())
        groups[option->tag()].push_back(option);
    return groups;
}

// Called before any grouping, so a family mismatch throws while the result store is still
// untouched. The message takes the two store names as %1 and %2.
void checkFamilies(const COptionPtr& first, const COptionPtr& second, const char* method,
                   const char* message) {
    if (first->context()->family() == second->context()->family())
        return;
    QEL_THROW_STATIC(qel::CException, method,
                     qel::CMessage(message) << first->name() << second->name(),
                     qel::CMessage("The protocol families differ."));
}

// Inserts the output at the front of the result, in output order.
void prepend(const COptionPtr& result, const Options& output) {
    // The output is a list of its own, never a range of this one, so the insert stays valid even
    // when the result store is also one of the two inputs. Options already in the result move
    // behind the new ones.
    auto& list = result->storage<COptionPtr>();
    list.insert(list.begin(), output.begin(), output.end());
}

} // namespace

COptionTransforms::~COptionTransforms() = default;

void COptionTransforms::destructive_merge(COptionPtr source, COptionPtr destination) {
    // The loops run over a copy of the source list, so changes made to a store by erase, overwrite
    // or append cannot invalidate the iteration.
    const Options options = source->storage<COptionPtr>();
    // All erasing has to finish before the first append. With two source instances of one tag,
    // erasing and appending in a single pass would make the second instance remove the first. A
    // maximum of 0 also takes this path, since only exactly 1 counts as single-instance.
    for (const COptionPtr& option : options)
        if (option->definition().maxInstances() != 1)
            destination->erase(option->fullTagPath(), 0);
    for (const COptionPtr& option : options) {
        if (option->definition().maxInstances() == 1)
            destination->overwrite(option, CTagPath());
        else
            destination->append(option, CTagPath());
    }
}

void COptionTransforms::nondestructive_merge(COptionPtr source, COptionPtr destination) {
    const Options options = source->storage<COptionPtr>();
    // The reverse of the test in destructive_merge: here only single-instance tags are cleared,
    // and the destination's multi-instance options stay and count towards the maximum.
    for (const COptionPtr& option : options)
        if (option->definition().maxInstances() == 1)
            destination->erase(option->fullTagPath(), 0);
    for (const COptionPtr& option : options) {
        // A maximum of 0 means no limit. Otherwise the count is taken afresh before each append,
        // so instances added earlier in this loop are included. With a maximum of 2, one instance
        // in the destination and two in the source, the first is appended at count 1 and the
        // second throws at count 2. Options merged before the throw stay in the destination.
        const uint32_t maximum = option->definition().maxInstances();
        if (maximum == 1) {
            destination->overwrite(option, CTagPath());
            continue;
        }
        // At most the maximum: a destination that holds that many takes no further instance.
        if (maximum != 0 && destination->instanceCount(option->fullTagPath()) >= maximum)
            QEL_THROW_STATIC(qel::CException, "COptionTransforms::nondestructive_merge",
                             qel::CMessage("Cannot merge option stores '%1' and '%2'.")
                                 << source->name() << destination->name(),
                             qel::CMessage("Option %1 exceeds its allowed instance count of %2.")
                                 << option->string() << maximum);
        destination->append(option, CTagPath());
    }
}

void COptionTransforms::set_difference(COptionPtr first, COptionPtr second, COptionPtr result) {
    checkFamilies(first, second, "COptionTransforms::set_difference",
                  "Cannot calculate the difference between option stores '%1' and '%2'.");
    const auto a = byTag(first), b = byTag(second);
    Options output;
    for (const auto& [tag, options] : a) {
        const auto match = b.find(tag);
        // Matching goes by tag and number of instances, and values are not compared. With three
        // instances in the first store and one in the second, paired is 1 and the last two of the
        // three are output. A tag absent from the second store gives 0, so its whole group is
        // output.
        const size_t paired = match == b.end() ? 0 : std::min(options.size(), match->second.size());
        output.insert(output.end(), options.begin() + static_cast<ptrdiff_t>(paired), options.end());
    }
    prepend(result, output);
}

void COptionTransforms::set_intersect(COptionPtr first, COptionPtr second, COptionPtr result) {
    checkFamilies(first, second, "COptionTransforms::set_intersect",
                  "Cannot calculate the intersect between option stores '%1' and '%2'.");
    const auto a = byTag(first), b = byTag(second);
    Options output;
    for (const auto& [tag, options] : a) {
        const auto match = b.find(tag);
        // The same pairing as in set_difference, but the leading part is kept: three instances
        // against one output the first of the three. The options always come from the first store,
        // even where the second holds another value under the tag.
        const size_t paired = match == b.end() ? 0 : std::min(options.size(), match->second.size());
        output.insert(output.end(), options.begin(), options.begin() + static_cast<ptrdiff_t>(paired));
    }
    prepend(result, output);
}

void COptionTransforms::set_union(COptionPtr first, COptionPtr second, COptionPtr result) {
    checkFamilies(first, second, "COptionTransforms::set_union",
                  "Cannot calculate the union of option stores '%1' and '%2'.");
    // Not const, unlike the second map, because the tags found only in the second store are added
    // to it below.
    auto a = byTag(first);
    const auto b = byTag(second);
    // Indexing creates an empty group for a missing tag and leaves an existing one alone. Without
    // it the loop below, which walks only this map, would skip tags that just the second store
    // has.
    for (const auto& [tag, options] : b)
        a[tag]; // every tag of either store, ascending
    Options output;
    for (const auto& [tag, options] : a) {
        output.insert(output.end(), options.begin(), options.end());
        const auto match = b.find(tag);
        // The second store adds only its instances beyond those paired with the first, so each tag
        // ends up with the larger of the two counts. Two against three gives both from the first
        // store and then the third from the second. For an empty group the offset is 0 and the
        // second store's whole group is output.
        if (match != b.end() && match->second.size() > options.size())
            output.insert(output.end(),
                          match->second.begin() + static_cast<ptrdiff_t>(options.size()),
                          match->second.end());
    }
    prepend(result, output);
}

} // namespace qel
