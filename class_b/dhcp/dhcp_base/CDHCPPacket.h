// class_b/dhcp/dhcp_base/CDHCPPacket.h
#pragma once
#include "class_a/standard/CException.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CObject.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionInputContext.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qel {

class CDHCPContext;
class CDHCPPacket;
class COptionInputContext;

using CDHCPPacketPtr = qel::CGeneralPtr<CDHCPPacket, qel::CSTOwnerPolicy>;
using COptionStoreList = std::vector<COptionPtr>;

/// Common base of the DHCPv4 and DHCPv6 packets: owns the wire bytes (the raw buffer); the
/// derived classes own the option stores, in which header fields are options with negative
/// tags.
class CDHCPPacket : public qel::CObject {
public:
    /// Allocates `initialSize` raw bytes, not initialised.
    CDHCPPacket(const std::string& name, CDHCPContext* context, uint64_t initialSize);
    CDHCPPacket(const CDHCPPacket&) = delete;
    CDHCPPacket& operator=(const CDHCPPacket&) = delete;
    ~CDHCPPacket() override;

    /// Reads "-"-separated hex bytes into the start of the raw buffer; the raw length becomes
    /// their number.
    void string(const std::string& text) override;
    /// The raw bytes as "-"-separated hex.
    std::string string() const override;

    virtual qel::CHexStore clientIdentifier() const = 0;
    virtual qel::CHexStore remoteId() const = 0;
    virtual qel::CHexStore circuitId() const = 0;
    virtual std::string subscriberId() const = 0;
    /// Empties the option stores and the per-packet state; the raw buffer stays.
    virtual void clear() = 0;
    virtual unsigned char* serializeAsServer(uint64_t& length) = 0;
    virtual unsigned char* serializeAsClient(uint64_t& length) = 0;
    virtual void serverSetFromRaw(const unsigned char* bytes, uint64_t length,
                                  qel::CIPAddress destination) = 0;
    virtual void clientSetFromRaw(const unsigned char* bytes, uint64_t length,
                                  qel::CIPAddress destination) = 0;
    /// Takes the direction from the packet's own bytes.
    virtual void unknownSetFromRaw(const unsigned char* bytes, uint64_t length,
                                   qel::CIPAddress destination) = 0;
    /// 0 when not relayed.
    virtual uint64_t relayCount() const = 0;
    virtual COptionPtr options() = 0;
    virtual COptionPtr options() const = 0;
    virtual COptionPtr innerRelayOptions() = 0;
    virtual COptionPtr innerRelayOptions() const = 0;
    virtual COptionPtr outerRelayOptions() = 0;
    virtual COptionPtr outerRelayOptions() const = 0;
    virtual COptionStoreList& optionStores() = 0;
    virtual const COptionStoreList& optionStores() const = 0;

    /// Makes the raw buffer hold at least `size` bytes (at least 1). A growth drops the old
    /// contents; a failed growth changes nothing.
    void createPkt(uint64_t size);
    /// createPkt, then zeroes the whole raw buffer.
    unsigned char* clearPkt(uint64_t size);
    /// createPkt, then zeroes the first `size` bytes (at least 1) alone: what a write of at most
    /// `size` bytes starts from, however far a long datagram read grew the buffer. The bytes
    /// after them stay as they are.
    unsigned char* zeroedPkt(uint64_t size);
    /// createPkt for `length` bytes (at least 1), which are copied to its front; the rest of
    /// the raw buffer is zeroed, as clearPkt and a copy leave it. The bytes may be the raw
    /// buffer's own.
    unsigned char* setPkt(const unsigned char* bytes, uint64_t length);
    /// The raw buffer of at least `size` bytes, as it is, for a write that fills its first
    /// bytes entirely and then says how many (filledPkt); a write that does not goes on from
    /// zeroedPkt.
    unsigned char* refilledPkt(uint64_t size) {
        if (_rawLength < size || _rawLength == 0) createPkt(size);
        return _raw.get();
    }
    /// After refilledPkt(size): the first `length` bytes were each written and nothing past
    /// them, so that the bytes after them up to `size` are zeroed where an earlier use may have
    /// left any, as zeroedPkt(size) would have left them; the bytes after `size` stay as they are.
    void filledPkt(uint64_t length, uint64_t size) {
        const uint64_t end = _dirtyEnd < size ? _dirtyEnd : size;
        if (end > length) std::memset(_raw.get() + length, 0, end - length);
        if (_dirtyEnd <= size) _dirtyEnd = length;
    }
    /// Whoever holds the buffer may write anywhere in it.
    unsigned char* pkt() {
        _dirtyEnd = _rawLength;
        return _raw.get();
    }
    const unsigned char* pkt() const { return _raw.get(); }
    uint64_t rawLength() const { return _rawLength; }
    CDHCPContext* context() const { return _context; }
    const std::string& name() const { return _name; }

    /// While set, a read of raw bytes keeps the failures it met (a malformed option area, an
    /// option skipped as malformed) instead of reporting them, for a caller that reports them
    /// with what it knows of the sender. Each read starts with none.
    void setKeepReadFailures(bool keep) { _keepReadFailures = keep; }
    /// The first failure the last read kept, or null; readFailures counts them all.
    qel::CException* readFailure() const { return _readFailure.get(); }
    uint32_t readFailures() const { return _readFailures; }

    /// The most bytes of one packet that a dump shows.
    static constexpr uint64_t kDumpLimit = 1500;
    /// "-"-separated hex of at most kDumpLimit bytes, so that one datagram cannot flood a log;
    /// a longer one ends with "... (N bytes)".
    static std::string dumpText(const unsigned char* bytes, uint64_t length);

protected:
    /// An option kept for a slot: made under the generation with the definition it was made
    /// with (see _reusable).
    struct KeptOption {
        COptionPtr option;
        uint64_t generation = 0;
        const COptionAttributes* definition = nullptr;
    };
    /// What a packet leaves to the next one of its class made on its thread with its context
    /// and name (see CDHCPPacketSpares): the kept options, emptied, the raw buffer of the
    /// initial size and the name.
    struct Leftovers {
        std::vector<KeptOption> kept;
        std::unique_ptr<unsigned char[]> raw;
        std::string name;
    };
    /// Takes over what a packet of the same context left: its kept options (each still checked
    /// as _keptOption checks it before it is used), its raw buffer (of `initialSize` bytes,
    /// not initialised) and its name when it is `name`; what is missing is made as the other
    /// constructor makes it.
    CDHCPPacket(const std::string& name, CDHCPContext* context, uint64_t initialSize,
                Leftovers&& left);
    /// Moves the leftovers out for a packet made next (see Leftovers): the kept options that
    /// only this packet holds, emptied (the others are let go), the raw buffer when it has
    /// `initialSize` bytes, and the name. For the destructor of a derived class, which has let
    /// its stores go.
    void _leave(Leftovers& left, uint64_t initialSize);

    /// Hands the failure to the calling thread's exception facade and flushes it; nothing when
    /// the context has no controller or facade.
    void _report(qel::CException& e) const;
    /// Only inside a catch block: reports what was caught, which is no CException, as one with
    /// the message and its own text (or "Unknown exception.") as the reason.
    void _reportForeign(const char* method, const qel::CMessage& message) const;
    /// Reports the first option a read skipped as malformed (one report per read).
    void _reportSkipped(const COptionInputContext& input);
    /// A failure of the read of raw bytes: kept (see setKeepReadFailures) or reported.
    void _readFailed(qel::CException& e);
    /// Forgets the failures of the last read.
    void _startRead();

    /// The option kept for a slot (a header field or relay store that every read makes), when
    /// this packet is its only holder, it was made under the catalogue generation given, its
    /// definition is still the one it was made with and its context the packet's: emptied and
    /// without parent, as the factory hands out a new one. Otherwise empty.
    COptionPtr _keptOption(size_t slot, uint64_t generation);
    /// The same option, held but not emptied and with its parent; empty where _keptOption
    /// would give none.
    COptionPtr _keptAsItIs(size_t slot, uint64_t generation);
    /// Where _keptAsItIs finds the option, without a copy of its pointer; else null.
    const COptionPtr* _keptAt(size_t slot, uint64_t generation) const {
        return slot < _kept.size() && _reusable(_kept[slot], generation, 1) ? &_kept[slot].option
                                                                            : nullptr;
    }
    /// Empties the store for a read but for its first `count` members, when they are the options
    /// kept for the slots from `first` on (in their order), each held only there and by this
    /// packet and otherwise as _keptOption requires; those stay, without parent but with their
    /// values, for a caller that gives each its new ones at once. The others leave as
    /// clearValues lets members go. Whether the first ones stayed.
    bool _keepFirstOf(COption& store, size_t first, size_t count, uint64_t generation);
    /// Keeps a new option for the slot.
    void _keepOption(size_t slot, const COptionPtr& option, uint64_t generation);

    /// While it lives, one read may take the members of the last read's option area (see
    /// _takeSpares); at its end the spares not taken go, and a read that noted no area (see
    /// _noteArea) leaves none for the next one.
    class SpareScope {
    public:
        explicit SpareScope(CDHCPPacket& packet) : _packet(packet) { packet._areaNoted = false; }
        ~SpareScope();
        SpareScope(const SpareScope&) = delete;
        SpareScope& operator=(const SpareScope&) = delete;

    private:
        CDHCPPacket& _packet;
    };
    /// Moves the option-area members (from index `first` of the store's) that the read may
    /// take in place of new ones into the spares (see COptionInputContext::offerSpares): the
    /// members of the last read's area (leaves and containers), each where it was, unchanged
    /// since, held by nobody new, under the same catalogue generation; and, on the same terms,
    /// the members of each spare container into the spare members. The others leave empty
    /// entries and stay in the store, as do options appended after them.
    void _takeSpares(std::vector<COptionPtr>& members, size_t first, uint64_t generation);
    /// Offers the spares to the read of the store's children when the store holds `first`
    /// members, where its area starts; whether it holds them, so that the read's area may be
    /// noted.
    bool _offerSpares(COptionInputContext& input, const std::vector<COptionPtr>& members,
                      size_t first);
    /// Lets the spares and spare members not taken go.
    void _dropSpares() {
        _spares.clear();
        if (!_spareMembers.empty())
            _dropSpareMembers();
        _spareMemberRanges.clear();
    }
    void _dropSpareMembers();
    /// Lets the spares not taken go, and notes the members of the area the read left.
    void _noteArea(const std::vector<COptionPtr>& members, size_t first, uint64_t generation);

private:
    /// Made under the generation with the definition and context it was made with, and held by
    /// `holders` pointers, the kept one included. Each condition rules out one way a kept option
    /// could differ from one the factory makes now: the count, a holder outside the packet (and
    /// the store, for _keepFirstOf) that would see the next read's values; the generation, a
    /// reloaded catalogue, since the option still shares the definition it was made with; the
    /// definition, a caller's change through attributes(), which copies the definition for that
    /// option alone; the context, a caller's setContext.
    /// The checks of _keepFirstOf, its options emptied unless `keepValues`.
    template <bool keepValues>
    bool _inPlace(size_t first, const COptionPtr* held, size_t count, uint64_t generation);
    template <bool keepValues>
    bool _allBut(COption& store, size_t first, size_t count, uint64_t generation);
    bool _reusable(const KeptOption& kept, uint64_t generation, int32_t holders) const {
        const COption* option = kept.option.get();
        return option != nullptr && kept.option.count() == holders &&
               kept.generation == generation && &option->definition() == kept.definition &&
               option->context() == _context;
    }
    std::vector<KeptOption> _kept;
    struct AreaMember;
    /// Whether the member is the one noted, where it was (under `parent`), unchanged since and
    /// held by nobody new.
    bool _unchanged(const COptionPtr& member, const AreaMember& was, const COption* parent) const;
    /// Moves the members of a spare container (the area's entry) that are as noted into the
    /// spare members.
    void _takeSpareMembers(COption& spare, const AreaMember& was, size_t membersFirst,
                           size_t entry);
    /// A member of the option area as the last read left it: the option, its holders then (the
    /// store and, for a pooled one, its pool) and its definition.
    struct AreaMember {
        const COption* option = nullptr;
        int32_t holders = 0;
        /// A container's own members, noted in _areaMembers after those of the entries before.
        uint32_t memberCount = 0;
        const COptionAttributes* definition = nullptr;
    };
    std::vector<AreaMember> _area;
    std::vector<AreaMember> _areaMembers;
    size_t _areaFirst = 0;
    uint64_t _areaGeneration = 0;
    bool _areaNoted = false;
    std::vector<COptionPtr> _spares;
    /// The members of the spare containers that their reads may take again (see
    /// COptionInputContext::offerSpareMembers): for the n-th spare, _spareMemberRanges[n].
    std::vector<COptionPtr> _spareMembers;
    std::vector<COptionInputContext::Range> _spareMemberRanges;
    bool _keepReadFailures = false;
    std::unique_ptr<qel::CException> _readFailure;
    uint32_t _readFailures = 0;

    CDHCPContext* _context;
    uint64_t _rawLength;
    std::unique_ptr<unsigned char[]> _raw;
    /// The raw buffer's bytes from here to its end are zero (see filledPkt).
    uint64_t _dirtyEnd;
    std::string _name;
};

} // namespace qel
