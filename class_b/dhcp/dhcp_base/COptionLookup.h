// class_b/dhcp/dhcp_base/COptionLookup.h
#pragma once
#include "class_b/dhcp/dhcp_base/COptionAttributes.h"
#include "class_b/dhcp/dhcp_base/COptionLookupHelper.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qel {

class CMasterController;

/// The option catalogue of a DHCP context: every known definition, filed under its full tag
/// path and vendor id. The host fills it before it hands it out; from then on it is only read,
/// by any thread, and every lookup shares the filed definition.
class COptionLookup {
public:
    using Definitions = std::map<COptionLookupHelper, COptionAttributesPtr, COptionLookupLess>;

    /// Holds the built-in "Option Store" definition; the "Unknown" one is kept aside.
    explicit COptionLookup(CMasterController* controller);
    COptionLookup(const COptionLookup&) = delete;
    COptionLookup& operator=(const COptionLookup&) = delete;
    virtual ~COptionLookup();

    /// The definition filed under exactly (path, vendor id); with mustExist off a missing one
    /// gives the "Unknown" definition.
    COptionAttributesPtr locate(const CTagPath& path, CVendorID vendorID, bool mustExist) const;
    /// The top-level definition of that name (letter case ignored) in the vendor context.
    COptionAttributesPtr tagPath(const std::string& name, CVendorID vendorID) const;
    /// The definition of that name under the parent path in the vendor context.
    COptionAttributesPtr locate(const std::string& name, const CTagPath& parent,
                                CVendorID vendorID) const;
    bool isDefined(const CTagPath& path, CVendorID vendorID) const;
    /// The definition filed under exactly (path, vendor id), or null; valid while the
    /// catalogue keeps it. For readers that copy it at once (the option factory).
    const COptionAttributes* find(const CTagPath& path, const CVendorID& vendorID) const;
    using SharedDefinition = std::shared_ptr<const COptionAttributes>;
    /// The same entry as find, for options that share it; it keeps the entry alive as long as
    /// they do. Null when there is none.
    const SharedDefinition* findShared(const CTagPath& path, const CVendorID& vendorID) const;
    /// findShared for the path given by its tags (the top-level one first), without a path
    /// object; more than CTagPath::maxDepth tags are never filed.
    const SharedDefinition* findShared(const uint32_t* tags, uint64_t depth,
                                       const CVendorID& vendorID) const;
    /// findShared for the top-level standard definition of the tag, without a path.
    const SharedDefinition* findTopShared(uint32_t tag) const {
        if (tag < kDirectTags)
            return _topDirect.empty() ? nullptr : _topDirect[tag].shared;
        return _findHashed(&tag, 1, CVendorID::standard);
    }
    /// findTopShared with the definition's type code (type().type()), which the catalogue keeps
    /// beside the entry: a caller that needs only the type does not reach the definition.
    const SharedDefinition* findTopShared(uint32_t tag, int32_t& type) const {
        if (tag < kDirectTags) {
            if (_topDirect.empty())
                return nullptr;
            const TopEntry& entry = _topDirect[tag];
            type = entry.type;
            return entry.shared;
        }
        const SharedDefinition* shared = _findHashed(&tag, 1, CVendorID::standard);
        if (shared != nullptr)
            type = (*shared)->type().type();
        return shared;
    }
    /// Files every definition, replacing those of equal keys.
    void add(const Definitions& definitions);
    /// Removes every entry, the "Option Store" definition included.
    void clear();
    /// The record texts of all definitions in key order, each followed by a line feed.
    std::string string() const;
    size_t size() const { return _definitions.size(); }
    /// Changes with every add and clear, and differs between catalogues: what a reader derived
    /// from one state of one catalogue holds while the number is the same.
    uint64_t generation() const { return _generation; }

    /// The "Option Store" definition every new option store gets.
    static COptionAttributes storeDefinition();
    static COptionAttributes unknownDefinition();

private:
    /// Files one definition in both indexes.
    void _file(const COptionLookupHelper& key, const COptionAttributesPtr& definition);

    Definitions _definitions;
    using SharedMap = std::map<COptionLookupHelper, SharedDefinition, COptionLookupLess>;
    /// Every entry of _definitions as options share it. _slots and _topDirect point at its
    /// nodes: a node is never erased but by clear(), which empties both with it, and a replaced
    /// entry keeps its node (insert_or_assign), so those pointers stay valid.
    SharedMap _shared;
    /// The entry of the hashed index for the key, or null. Every lookup form ends here but
    /// that of a top-level standard tag below kDirectTags, which _topDirect holds.
    const SharedDefinition* _findHashed(const uint32_t* tags, uint64_t depth,
                                        const CVendorID& vendorID) const;
    /// One slot of the hashed index; an empty slot has no entry.
    struct Slot {
        uint64_t hash;
        const SharedMap::value_type* entry;
    };
    /// Every entry of _shared by a hash of its key, open-addressed with linear probing in a
    /// power-of-two table at most half full: packets look up sub-options and header fields by
    /// path.
    std::vector<Slot> _slots;
    uint64_t _slotsUsed = 0;
    void _index(uint64_t hash, const SharedMap::value_type* entry);
    static uint64_t _hash(const CTagPath& path, const CVendorID& vendorID);
    static uint64_t _hash(const uint32_t* tags, uint64_t depth, const CVendorID& vendorID);
    /// The top-level standard entries of _shared of tags below kDirectTags by tag (null for
    /// none): packets look them up for almost every option.
    static constexpr uint32_t kDirectTags = 1024;
    /// An entry with its type code as filed (entries are replaced only through _file).
    struct TopEntry {
        const SharedDefinition* shared;
        int32_t type;
    };
    std::vector<TopEntry> _topDirect;
    COptionAttributesPtr _unknown;
    uint64_t _generation;
};

} // namespace qel
