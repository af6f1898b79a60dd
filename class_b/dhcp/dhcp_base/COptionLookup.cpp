// class_b/dhcp/dhcp_base/COptionLookup.cpp
#include "class_b/dhcp/dhcp_base/COptionLookup.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"

#include <atomic>

namespace {
std::atomic<uint64_t> generations{0};
} // namespace

COptionLookup::COptionLookup(CMasterController* controller)
    : _controller(controller), _unknown(new COptionAttributes(unknownDefinition())),
      _generation(++generations) {
    const COptionAttributes store = storeDefinition();
    _file(COptionLookupHelper(store.tagPath(), store.vendorID()),
          COptionAttributesPtr(new COptionAttributes(store)));
}

void COptionLookup::_file(const COptionLookupHelper& key, const COptionAttributesPtr& definition) {
    _definitions[key] = definition;
    // The shared handle holds the catalogue's pointer, so a replaced or cleared entry lives on
    // while options use it.
    SharedDefinition shared(definition.get(), [keep = definition](const COptionAttributes*) {});
    if (key.tagPath().depth() == 1 && key.vendorIDRef() == CVendorID::standard) {
        const uint32_t tag = key.tagPath()[0];
        SharedDefinition& top = _topStandard[tag];
        top = shared;
        if (tag < kDirectTags) {
            if (_topDirect.empty())
                _topDirect.assign(kDirectTags, nullptr);
            _topDirect[tag] = &top; // map values stay where they are when the map grows
        }
    }
    const auto [it, added] = _shared.insert_or_assign(key, std::move(shared));
    if (added)
        _hashed.emplace(_hash(key.tagPath(), key.vendorIDRef()), &*it);
}

COptionLookup::~COptionLookup() = default;

COptionAttributes COptionLookup::unknownDefinition() {
    COptionAttributes definition(CTagPath(0xFFFFFFFFu));
    definition.setName("Unknown");
    definition.setType(COptionType(COptionType::UNKNOWN));
    return definition;
}

COptionAttributes COptionLookup::storeDefinition() {
    COptionAttributes definition(CTagPath(0xFFFFFFFEu));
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
    if (path.depth() == 1 && vendorID == CVendorID::standard)
        return findTopShared(path[0]);
    const auto [first, last] = _hashed.equal_range(_hash(path, vendorID));
    for (auto it = first; it != last; ++it)
        if (it->second->first.tagPath() == path && it->second->first.vendorIDRef() == vendorID)
            return &it->second->second;
    return nullptr;
}

const COptionLookup::SharedDefinition* COptionLookup::findShared(const uint32_t* tags,
                                                                uint64_t depth,
                                                                const CVendorID& vendorID) const {
    if (depth == 1 && vendorID == CVendorID::standard)
        return findTopShared(tags[0]);
    if (depth > CTagPath::maxDepth)
        return nullptr;
    const auto [first, last] = _hashed.equal_range(_hash(tags, depth, vendorID));
    for (auto it = first; it != last; ++it) {
        const CTagPath& filed = it->second->first.tagPath();
        if (filed.depth() != depth || it->second->first.vendorIDRef() != vendorID)
            continue;
        uint64_t i = 0;
        while (i < depth && filed[i] == tags[i])
            ++i;
        if (i == depth)
            return &it->second->second;
    }
    return nullptr;
}

uint64_t COptionLookup::_hash(const CTagPath& path, const CVendorID& vendorID) {
    // The elements lie in one array.
    return _hash(path.empty() ? nullptr : &path[0], path.depth(), vendorID);
}

uint64_t COptionLookup::_hash(const uint32_t* tags, uint64_t depth, const CVendorID& vendorID) {
    // FNV-1a over the elements of both, each path ended by its depth.
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](uint64_t value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    for (uint64_t i = 0; i < depth; ++i)
        mix(tags[i]);
    mix(depth);
    for (uint64_t i = 0; i < vendorID.depth(); ++i)
        mix(static_cast<uint32_t>(vendorID[i]));
    mix(vendorID.depth());
    return hash;
}

bool COptionLookup::isDefined(const CTagPath& path, CVendorID vendorID) const {
    return _definitions.count(COptionLookupHelper(path, vendorID)) != 0;
}

void COptionLookup::add(const Definitions& definitions) {
    for (const auto& [key, definition] : definitions)
        _file(key, definition);
    _generation = ++generations;
}

void COptionLookup::clear() {
    _definitions.clear();
    _hashed.clear();
    _shared.clear();
    _topDirect.clear();
    _topStandard.clear();
    _generation = ++generations;
}

std::string COptionLookup::string() const {
    std::string text;
    for (const auto& entry : _definitions)
        text += entry.second->string() + "\n";
    return text;
}
