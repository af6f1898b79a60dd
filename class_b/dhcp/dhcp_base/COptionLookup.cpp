// class_b/dhcp/dhcp_base/COptionLookup.cpp
#include "class_b/dhcp/dhcp_base/COptionLookup.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"

#include <atomic>

namespace qel {

namespace {
// Files option definitions under their tag path and vendor id and answers lookups from several
// indexes kept in step. Each definition passes through _file, which fills the ordered map, a map
// of shareable handles, and the fast indexes that point at that second map's nodes. Exact lookups
// by find and findShared use the direct array or the hash table, while searches by name walk the
// ordered map. The counter below is shared by the whole program, so separate catalogues do not
// take the same generation number.
std::atomic<uint64_t> generations{0};
} // namespace

COptionLookup::COptionLookup(CMasterController* /*controller*/)
    : _unknown(new COptionAttributes(unknownDefinition())),
      _generation(++generations) {
    // The store definition goes through _file like an added one, so the fast indexes find it too;
    // the unknown one is held in _unknown and is not filed.
    const COptionAttributes store = storeDefinition();
    _file(COptionLookupHelper(store.tagPath(), store.vendorID()),
          COptionAttributesPtr(new COptionAttributes(store)));
}

void COptionLookup::_file(const COptionLookupHelper& key, const COptionAttributesPtr& definition) {
    _definitions[key] = definition;
    // The shared handle holds the catalogue's pointer, so a replaced or cleared entry lives on
    // while options use it.
    SharedDefinition shared(definition.get(), [keep = definition](const COptionAttributes*) {});
    // A replaced entry keeps its node, so what the indexes hold stays valid.
    const auto [it, added] = _shared.insert_or_assign(key, std::move(shared));
    // A replaced entry keeps its node and index slots, but its type may differ.
    if (key.tagPath().depth() == 1 && key.vendorIDRef() == CVendorID::standard &&
        key.tagPath()[0] < kDirectTags) {
        // Sized on first need: clear() leaves the array empty, and findTopShared takes an empty
        // array to mean no definition for a low tag.
        if (_topDirect.empty())
            _topDirect.assign(kDirectTags, TopEntry{nullptr, COptionType::UNKNOWN});
        _topDirect[key.tagPath()[0]] = TopEntry{&it->second, definition->type().type()};
    }
    // A replaced key already has a slot leading to its node, which now holds the new handle; a
    // second slot would only fill the table.
    if (added)
        _index(_hash(key.tagPath(), key.vendorIDRef()), &*it);
}

void COptionLookup::_index(uint64_t hash, const SharedMap::value_type* entry) {
    // Growing here keeps at least half of the slots empty, so a probe always meets an empty one
    // and stops. With 64 slots and 32 used, 2 * 33 = 66 exceeds 64, and the table doubles to 128
    // before the 33rd entry goes in.
    if (2 * (_slotsUsed + 1) > _slots.size()) {
        std::vector<Slot> old(_slots.empty() ? 64 : 2 * _slots.size(), Slot{0, nullptr});
        old.swap(_slots);
        // The nested calls count each moved entry again. They cannot grow the table once more, as
        // the old entries fill at most a quarter of it.
        _slotsUsed = 0;
        for (const Slot& slot : old)
            if (slot.entry != nullptr)
                _index(slot.hash, slot.entry);
    }
    const uint64_t mask = _slots.size() - 1;
    uint64_t at = hash & mask;
    while (_slots[at].entry != nullptr)
        at = (at + 1) & mask;
    _slots[at] = Slot{hash, entry};
    ++_slotsUsed;
}

COptionLookup::~COptionLookup() = default;

COptionAttributes COptionLookup::unknownDefinition() {
    const CTagPath tag(COptionAttributes::kUnknownTag);
    COptionAttributes definition(tag);
    definition.setName("Unknown");
    definition.setType(COptionType(COptionType::UNKNOWN));
    return definition;
}

COptionAttributes COptionLookup::storeDefinition() {
    const CTagPath tag(COptionAttributes::kStoreTag);
    COptionAttributes definition(tag);
    definition.setName("Option Store");
    definition.setType(COptionType(COptionType::TOPENCODED));
    definition.elementAttributes().setArrayed(true);
    return definition;
}

COptionAttributesPtr COptionLookup::locate(const CTagPath& path, CVendorID vendorID,
                                           bool mustExist) const {
    const auto it = _definitions.find(COptionLookupKeyRef{path, vendorID});
    if (it != _definitions.end())
        return it->second;
    if (mustExist)
        QEL_THROW_SEV(qel::CException, qel::CException::Warning, "COptionLookup::locate",
                      qel::CMessage("Cannot find attributes for tag %1, vendor id %2.")
                          << path.string() << vendorID.string(),
                      qel::CMessage("No option with this tag/id exists."));
    return _unknown;
}

COptionAttributesPtr COptionLookup::tagPath(const std::string& name, CVendorID vendorID) const {
    // Names are not indexed, so this walks the entries in key order; where several match, the
    // first in that order wins.
    for (const auto& [key, definition] : _definitions)
        if (key.tagPath().depth() == 1 && key.vendorIDRef() == vendorID &&
            qel_text::equalNoCase(definition->name(), name))
            return definition;
    QEL_THROW_SEV(qel::CException, qel::CException::Warning, "COptionLookup::tagPath",
                  qel::CMessage("Cannot find tag for option named '%1', vendor id %2.")
                      << name << vendorID.string(),
                  qel::CMessage("No option with this name/id exists."));
}

COptionAttributesPtr COptionLookup::locate(const std::string& name, const CTagPath& parent,
                                           CVendorID vendorID) const {
    for (const auto& [key, definition] : _definitions) {
        const CTagPath& path = key.tagPath();
        // The depth test cheaply drops paths at other levels: under a parent of depth 1, only
        // paths of depth 2 go on to the parent comparison.
        if (path.depth() != parent.depth() + 1 || !(key.vendorIDRef() == vendorID))
            continue;
        if (path.parent() == parent && qel_text::equalNoCase(definition->name(), name))
            return definition;
    }
    QEL_THROW_SEV(qel::CException, qel::CException::Warning, "COptionLookup::locate",
                  qel::CMessage("Cannot find option named '%1', vendor id %2 in tagpath %3.")
                      << name << vendorID.string() << parent.string(),
                  qel::CMessage("No option with this name/id exists at that path."));
}

const COptionAttributes* COptionLookup::find(const CTagPath& path,
                                             const CVendorID& vendorID) const {
    const SharedDefinition* shared = findShared(path, vendorID);
    return shared != nullptr ? shared->get() : nullptr;
}

const COptionLookup::SharedDefinition* COptionLookup::findShared(const CTagPath& path,
                                                                const CVendorID& vendorID) const {
    // The elements lie in one array.
    return findShared(path.empty() ? nullptr : &path[0], path.depth(), vendorID);
}

const COptionLookup::SharedDefinition* COptionLookup::findShared(const uint32_t* tags,
                                                                uint64_t depth,
                                                                const CVendorID& vendorID) const {
    // Depth is tested before tags[0] is read, because an empty path arrives here with a null
    // pointer.
    if (depth == 1 && vendorID == CVendorID::standard)
        return findTopShared(tags[0]);
    return _findHashed(tags, depth, vendorID);
}

const COptionLookup::SharedDefinition* COptionLookup::_findHashed(const uint32_t* tags,
                                                                 uint64_t depth,
                                                                 const CVendorID& vendorID) const {
    // With no slots the mask below would wrap to all ones and the first probe would read outside
    // the table.
    if (depth > CTagPath::maxDepth || _slots.empty())
        return nullptr;
    const uint64_t hash = _hash(tags, depth, vendorID);
    const uint64_t mask = _slots.size() - 1;
    // Entries leave the table only all together in clear(), so no gap opens inside a probe run,
    // and the first empty slot proves the key absent.
    for (uint64_t at = hash & mask; _slots[at].entry != nullptr; at = (at + 1) & mask) {
        const Slot& slot = _slots[at];
        if (slot.hash != hash)
            continue;
        const CTagPath& filed = slot.entry->first.tagPath();
        if (filed.depth() != depth || slot.entry->first.vendorIDRef() != vendorID)
            continue;
        const uint32_t* const filedTags = &filed[0]; // one array, depth() elements used
        uint64_t i = 0;
        while (i < depth && filedTags[i] == tags[i])
            ++i;
        if (i == depth)
            return &slot.entry->second;
    }
    return nullptr;
}

uint64_t COptionLookup::_hash(const CTagPath& path, const CVendorID& vendorID) {
    return _hash(path.empty() ? nullptr : &path[0], path.depth(), vendorID);
}

uint64_t COptionLookup::_hash(const uint32_t* tags, uint64_t depth, const CVendorID& vendorID) {
    // FNV-1a over the elements of both, each path ended by its depth; the high bits are folded
    // into the low ones, which pick the slot.
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](uint64_t value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    for (uint64_t i = 0; i < depth; ++i)
        mix(tags[i]);
    // The depth marks where the tags end. Without it, tags 1, 2 with vendor id 0 and tag 1 with
    // vendor id 2, 0 would both mix 1, 2, 0 and collide.
    mix(depth);
    // The elements lie in one array (read only when the id has any).
    const int32_t* const vendor = vendorID.empty() ? nullptr : &vendorID[0];
    for (uint64_t i = 0; i < vendorID.depth(); ++i)
        mix(static_cast<uint32_t>(vendor[i]));
    mix(vendorID.depth());
    return hash ^ (hash >> 32);
}

bool COptionLookup::isDefined(const CTagPath& path, CVendorID vendorID) const {
    return _definitions.count(COptionLookupHelper(path, vendorID)) != 0;
}

void COptionLookup::add(const Definitions& definitions) {
    for (const auto& [key, definition] : definitions)
        _file(key, definition);
    // One new number covers the whole batch, taken after the last definition is filed; an empty
    // batch moves it as well.
    _generation = ++generations;
}

// The slots and the direct array point into _shared, so they must be emptied with it. Options
// holding a shared handle keep their definition, and _unknown stays, so locate can still answer
// for a missing key.
void COptionLookup::clear() {
    _definitions.clear();
    _slots.clear();
    _slotsUsed = 0;
    _shared.clear();
    _topDirect.clear();
    _generation = ++generations;
}

std::string COptionLookup::string() const {
    std::string text;
    for (const auto& entry : _definitions)
        text += entry.second->string() + "\n";
    return text;
}

} // namespace qel
