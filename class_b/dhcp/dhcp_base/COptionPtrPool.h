// class_b/dhcp/dhcp_base/COptionPtrPool.h
#pragma once
#include "class_a/standard/CGeneralPtrPool.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qel {

/// The option pools of one thread of a DHCP context: one pool of ready option objects per
/// type code 0 to 18 (none for 19), with the batch size of each pool's next fill.
class COptionPtrPool {
public:
    using Pool = qel::CGeneralPtrPool<COptionPtr>;
    static constexpr int32_t kTypes = 20;

    COptionPtrPool();
    COptionPtrPool(const COptionPtrPool&) = delete;
    COptionPtrPool& operator=(const COptionPtrPool&) = delete;
    virtual ~COptionPtrPool();

    /// The pool of a type code; null for 19 and codes outside 0 to 19. In line: asked for
    /// every option made.
    Pool* pool(int32_t type) const {
        return type >= 0 && type < kTypes ? _pools[type].get() : nullptr;
    }
    uint64_t fillCount(int32_t type) const;
    void setFillCount(int32_t type, uint64_t count);

    static const char* poolName(int32_t type);

    using SharedDefinition = std::shared_ptr<const COptionAttributes>;
    /// The deepest tag path whose definition is kept.
    static constexpr uint64_t kKnownDepth = 4;
    /// The catalogue definition kept for the tag path (of the standard vendor id) under the
    /// catalogue generation given, else null; `type` is then its type code as kept with it. A
    /// generation names one state of one catalogue, so what is kept for it is that catalogue's
    /// entry as long as the generation is current.
    const SharedDefinition* knownDefinition(uint64_t generation, const uint32_t* tags,
                                            uint64_t depth, int32_t& type) const {
        if (depth == 0 || depth > kKnownDepth)
            return nullptr;
        const Known* set = &_known[_knownSet(tags, depth) * kKnownWays];
        for (size_t way = 0; way < kKnownWays; ++way) {
            const Known& known = set[way];
            if (known.generation == generation && known.holds(tags, depth)) {
                type = known.type;
                return known.definition;
            }
        }
        return nullptr;
    }
    /// Keeps the definition found for the tag path under the generation, with its type code (in
    /// place of what was kept for the path, else of the oldest of its set); paths deeper than
    /// kKnownDepth are not kept.
    void keepDefinition(uint64_t generation, const uint32_t* tags, uint64_t depth,
                        const SharedDefinition* definition, int32_t type);

private:
    /// Definitions by tag path (header fields and sub-options): the pools are the thread's, so this needs no lock.
    struct Known {
        uint64_t generation = 0; // no catalogue has generation 0
        uint64_t depth = 0;
        uint32_t tags[kKnownDepth] = {};
        const SharedDefinition* definition = nullptr;
        int32_t type = 0;

        bool holds(const uint32_t* path, uint64_t pathDepth) const {
            if (depth != pathDepth)
                return false;
            for (uint64_t i = 0; i < pathDepth; ++i)
                if (tags[i] != path[i])
                    return false;
            return true;
        }
    };
    // Sets of four, the newest first: an answer's paths (header fields, a container's members
    // and their fields) are more than a slot each would hold without one pushing out another
    // the answer needs.
    static constexpr size_t kKnownSets = 32;
    static constexpr size_t kKnownWays = 4;
    static size_t _knownSet(const uint32_t* tags, uint64_t depth) {
        uint64_t h = depth;
        for (uint64_t i = 0; i < depth; ++i)
            h = h * 31 + tags[i];
        return static_cast<size_t>((h * 0x9E3779B97F4A7C15ull) >> 59); // 32 sets
    }

    std::unique_ptr<Pool> _pools[kTypes];
    uint64_t _fillCounts[kTypes];
    Known _known[kKnownSets * kKnownWays];
};

} // namespace qel
