// class_b/dhcp/dhcp_base/COptionInputContext.h
#pragma once
#include "class_a/standard/CException.h"
#include "class_b/dhcp/dhcp_base/CVendorID.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qel {

class COption;

/// The context of one read (a packet, or one text or JSON form): the raw packet, the root option
/// being filled, and the stack of vendor ids under which the options now read are defined.
///
/// The ids handed out (vendorID, pushVendorID, repeatVendorID) are references to the id of the
/// top entry. Such a reference stays valid and unchanged, whatever is pushed and popped above its
/// entry, until that entry itself is popped: the standard id of the bottom run is static, and
/// every other run owns its id on the heap and goes only with its last entry. A container keeps
/// the id it pushed no longer than the VendorScope that pops it.
class COptionInputContext {
public:
    /// Pops one entry on every way out of a scope: a container pushes the id of its children,
    /// then holds one of these while it reads them.
    class VendorScope {
    public:
        explicit VendorScope(COptionInputContext& context) : _context(context) {}
        ~VendorScope() { _context.popVendorID(); }
        VendorScope(const VendorScope&) = delete;
        VendorScope& operator=(const VendorScope&) = delete;

    private:
        COptionInputContext& _context;
    };

    /// The stack starts with the one-element vendor id 0.
    COptionInputContext(const uint8_t* packet, COption* option);
    virtual ~COptionInputContext();
    COptionInputContext(const COptionInputContext&) = delete;
    COptionInputContext& operator=(const COptionInputContext&) = delete;

    const uint8_t* packet() const { return _packet; }
    COption* option() const { return _option; }
    /// The vendor id in force: the top of the stack (the standard id when it is empty).
    const CVendorID& vendorID() const {
        return _runs.empty() ? CVendorID::standard : *_runs.back().id;
    }
    /// Pushes the id and returns the new top. In line for the usual case, the standard id
    /// itself pushed on a stack of standard ids only: a count.
    const CVendorID& pushVendorID(const CVendorID& id) {
        if (_runs.empty() && &id == &CVendorID::standard) {
            ++_standardCount;
            return CVendorID::standard;
        }
        return _pushVendorID(id);
    }
    /// Pushes the id in force again (the standard id on an empty stack) and returns it.
    const CVendorID& repeatVendorID() { return pushVendorID(vendorID()); }
    /// Pops the top entry; an empty stack stays empty.
    void popVendorID() {
        if (_runs.empty()) {
            if (_standardCount > 0)
                --_standardCount;
            return;
        }
        _popRun();
    }
    /// The number of entries on the stack.
    uint64_t vendorDepth() const { return _standardCount + _aboveCount; }
    /// Whether the text comes from configuration: only then may an expression be set.
    bool configuration() const { return _configuration; }
    void setConfiguration(bool configuration) { _configuration = configuration; }
    /// Records a child that a container skipped because it failed: the first failure of the
    /// read is kept for the caller to report, later ones are only counted.
    void skipped(const qel::CException& failure);
    /// The first skipped child's failure, or null.
    const qel::CException* firstSkipped() const { return _firstSkipped.get(); }
    uint32_t skippedCount() const { return _skipped; }
    /// Lets a read of the option's own records end at a header it cannot read without a
    /// throw: the failure is kept here (see areaFailure) for the caller that asked, which
    /// handles it as the failure thrown out of the read.
    void keepAreaFailureOf(const COption* option) { _areaOwner = option; }
    bool keepsAreaFailure(const COption* option) const {
        return option != nullptr && option == _areaOwner;
    }
    void keepAreaFailure(const qel::CException& failure) { _areaFailure.reset(failure.clone()); }
    /// The failure kept, or null.
    qel::CException* areaFailure() const { return _areaFailure.get(); }

    /// Options (leaves, or containers whose members go when taken) that the root option's
    /// children may be read into in place of new ones, by position: the n-th child made takes
    /// the n-th entry (an empty entry gives none). The
    /// caller vouches that each is held by nobody who would see its new values, and that its
    /// definition is the one the catalogue gives a standard top-level option of its tag now.
    void offerSpares(std::vector<COptionPtr>* spares) {
        _spares = spares;
        _nextSpare = 0;
    }
    /// The entry for the next child of `container` of the tag, emptied and taken from the
    /// list; empty unless the container is the root, the vendor id the standard one and the
    /// entry of the tag. Each call for the root moves on by one entry.
    COptionPtr takeSpare(uint32_t tag, const COption& container, const CVendorID& vendorID);
    /// Entries [first, first + count) of a list.
    struct Range {
        uint32_t first = 0, count = 0;
    };
    /// Members of the offered spares that a spare container's own read may take in place of
    /// new ones, by position as takeSpare: the spare of entry n has the entries ranges[n] of
    /// `members`. The caller vouches for them as for the spares, with the spare as their
    /// parent.
    void offerSpareMembers(std::vector<COptionPtr>* members, const std::vector<Range>* ranges) {
        _spareMembers = members;
        _spareMemberRanges = ranges;
    }
    /// The entry for the next member of `container` of the tag, emptied and taken from the
    /// list; empty unless the container is the spare container takeSpare gave last (and its
    /// read not over: until the next call of takeSpare or endSpareMembers), the vendor id the
    /// standard one and the entry of the tag.
    COptionPtr takeSpareMember(uint32_t tag, const COption& container, const CVendorID& vendorID);
    /// Ends the read of the spare container takeSpare gave last (the root's children are
    /// read), so that no option made later, wherever it is, takes its members.
    void endSpareMembers() { _memberOwner = nullptr; }

private:
    // The stack is kept as runs of equal ids: most containers read under the id of their
    // parent, so a read of standard options only counts, and makes no copy of an id. The bottom
    // run holds the standard id and lives in the counter; each further run owns its id on the
    // heap, so that the references handed out stay put while the run vector grows.
    struct Run {
        std::unique_ptr<CVendorID> id;
        uint64_t count;
    };
    const CVendorID& _pushVendorID(const CVendorID& id);
    /// Pops an entry of the top run (there is one).
    void _popRun();
    const uint8_t* _packet;
    COption* _option;
    uint64_t _standardCount = 1;
    uint64_t _aboveCount = 0;
    std::vector<Run> _runs;
    std::unique_ptr<qel::CException> _firstSkipped;
    uint32_t _skipped = 0;
    const COption* _areaOwner = nullptr;
    std::unique_ptr<qel::CException> _areaFailure;
    bool _configuration = false;
    std::vector<COptionPtr>* _spares = nullptr;
    size_t _nextSpare = 0;
    std::vector<COptionPtr>* _spareMembers = nullptr;
    const std::vector<Range>* _spareMemberRanges = nullptr;
    /// Makes the members kept for the spare of the entry those takeSpareMember gives.
    void _offerMembersOf(const COption& spare, size_t entry);
    /// The spare container whose members takeSpareMember gives, and the entries left to it.
    const COption* _memberOwner = nullptr;
    size_t _nextMember = 0, _memberEnd = 0;
};

} // namespace qel
