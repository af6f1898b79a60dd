// class_b/dhcp/dhcp_base/COptionPtrPool.cpp
#include "class_b/dhcp/dhcp_base/COptionPtrPool.h"

#include "class_b/dhcp/dhcp_base/COption.h"

namespace qel {

namespace {
const char* const kNames[] = {
    "8 bit options",      "16 bit options",        "24 bit options",     "32 bit options",
    "64 bit options",     "128 bit options",       "string options",     "ipaddress options",
    "boolean options",    "time options",          "hexstore options",   "subencoded options",
    "topencoded options", "dnsname options",       "expression options", "protocol control options",
    "fixedoffset options", "varbind options",      "endpoint options"};
}

COptionPtrPool::COptionPtrPool() {
    for (int32_t type = 0; type < kTypes; ++type) {
        _fillCounts[type] = 20;
        if (type < 19)
            _pools[type] = std::make_unique<Pool>(kNames[type]);
    }
}

COptionPtrPool::~COptionPtrPool() {
    for (auto& pool : _pools)
        pool.reset();
}

uint64_t COptionPtrPool::fillCount(int32_t type) const {
    return type >= 0 && type < kTypes ? _fillCounts[type] : 0;
}

void COptionPtrPool::setFillCount(int32_t type, uint64_t count) {
    if (type >= 0 && type < kTypes)
        _fillCounts[type] = count;
}

void COptionPtrPool::keepDefinition(uint64_t generation, const uint32_t* tags, uint64_t depth,
                                    const SharedDefinition* definition, int32_t type) {
    if (depth == 0 || depth > kKnownDepth)
        return;
    Known* set = &_known[_knownSet(tags, depth) * kKnownWays];
    // The path's own entry is renewed in place; a new path goes first, the older entry second.
    size_t way = 0;
    while (way < kKnownWays && !set[way].holds(tags, depth))
        ++way;
    if (way == kKnownWays) {
        for (way = kKnownWays - 1; way > 0; --way)
            set[way] = set[way - 1];
    }
    Known& known = set[way];
    known.generation = generation;
    known.depth = depth;
    for (uint64_t i = 0; i < depth; ++i)
        known.tags[i] = tags[i];
    known.definition = definition;
    known.type = type;
}

const char* COptionPtrPool::poolName(int32_t type) {
    return type >= 0 && type < 19 ? kNames[type] : "";
}

} // namespace qel
