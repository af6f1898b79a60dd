// class_b/dhcp/dhcp_base/CDHCPPacketSpares.h
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace qel {

class CDHCPContext;

/// The calling thread's shelf of what destroyed packets of one class left (their emptied
/// stores, kept options and raw buffers), so that a packet made next with the same context and
/// name starts from them instead of making each anew. `Spare` has the members `context` and
/// `left` (the packet's leftovers, which hold its name); at most `kLimit` are kept. After the
/// thread's shelf is destroyed, nothing is taken or put.
template <class Spare, size_t kLimit = 4> class CDHCPPacketSpares {
public:
    /// The spare of the context and name, taken off the shelf; else one with a null context.
    static Spare take(CDHCPContext* context, const std::string& name) {
        Shelf* shelf = _shelf();
        if (shelf == nullptr)
            return Spare();
        std::vector<Spare>& spares = shelf->spares;
        for (size_t i = spares.size(); i-- > 0;) {
            if (spares[i].context != context || spares[i].left.name != name)
                continue;
            Spare taken = std::move(spares[i]);
            if (i + 1 != spares.size())
                spares[i] = std::move(spares.back());
            spares.pop_back();
            return taken;
        }
        return Spare();
    }
    /// Whether a spare put now would be kept.
    static bool hasRoom() {
        Shelf* shelf = _shelf();
        return shelf != nullptr && shelf->spares.size() < kLimit;
    }
    /// Keeps the spare when there is room; otherwise it is let go.
    static void put(Spare&& spare) {
        Shelf* shelf = _shelf();
        if (shelf != nullptr && shelf->spares.size() < kLimit)
            shelf->spares.push_back(std::move(spare));
    }

private:
    struct Shelf {
        Shelf() { spares.reserve(kLimit); }
        ~Shelf() { _gone = true; }
        std::vector<Spare> spares;
    };
    static Shelf* _shelf() { return _gone ? nullptr : &_spares; }

    static inline thread_local Shelf _spares;
    /// Set once the thread's shelf is destroyed: packets let go later (by thread-local or
    /// static objects destroyed after it) are destroyed whole.
    static inline thread_local bool _gone = false;
};

} // namespace qel
