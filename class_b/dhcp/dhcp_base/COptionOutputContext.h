// class_b/dhcp/dhcp_base/COptionOutputContext.h
#pragma once
#include "class_b/dhcp/dhcp_base/COption.h"

#include <bit>
#include <cstdint>
#include <set>

namespace qel {

class CDHCPContext;

/// The context of one serialisation: the root option, whether server control options are
/// written, the tags left out, and the empty-value mark of expression options.
class COptionOutputContext {
public:
    /// Server control options are written, so every tag of the root option's DHCP context is
    /// open (see _openContext) until a setting or an excluded tag says otherwise.
    explicit COptionOutputContext(COption* option = nullptr)
        : _option(option), _openContext(option != nullptr ? option->context() : nullptr),
          _shutSpan(option != nullptr ? 0 : kAllTags),
          _controlShutSpan(option != nullptr ? 0 : kAllTags) {}
    virtual ~COptionOutputContext();

    COption* option() const { return _option; }
    bool includeServerControl() const { return _includeServerControl; }
    void setIncludeServerControl(bool include) {
        _includeServerControl = include;
        _judgedContext = nullptr; // what a context leaves out is judged again
        _closeAll();
    }
    /// Leaves the tag out. The tags within 64 of the first one left out (a write leaves out
    /// its header fields, whose tags lie together) are bits of a mask; others are kept apart.
    void exclude(int32_t tag) {
        if (_mask == 0)
            _maskBase = tag; // no tag is left out yet: the window starts here
        if (tag < _excludedLow)
            _excludedLow = tag;
        if (tag > _excludedHigh)
            _excludedHigh = tag;
        _shut(static_cast<uint32_t>(tag), static_cast<uint32_t>(tag));
        const uint32_t bit = _maskBit(tag);
        if (bit < 64) {
            _mask |= uint64_t{1} << bit;
            return;
        }
        _excludeElsewhere(tag);
    }
    /// Leaves out `base` plus each set bit's place (the tags of exclude, in one step).
    void excludeBits(int32_t base, uint64_t bits) {
        if (bits == 0)
            return;
        const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(base) + std::countr_zero(bits));
        const int32_t high =
            static_cast<int32_t>(static_cast<uint32_t>(base) + 63 - std::countl_zero(bits));
        if (_mask != 0 || high < low) {
            // Tags already left out, or tags across the wrap: one by one.
            for (uint32_t i = 0; i < 64; ++i)
                if ((bits >> i & 1) != 0)
                    exclude(static_cast<int32_t>(static_cast<uint32_t>(base) + i));
            return;
        }
        // No tag is left out yet: the window starts at base and holds them all. Unsigned, they
        // lie from the first to the last, unless they wrap round to 0.
        const uint32_t first = static_cast<uint32_t>(low), last = static_cast<uint32_t>(high);
        if (first <= last)
            _shut(first, last);
        else
            _shut(0, UINT32_MAX);
        _maskBase = base;
        _mask = bits;
        _excludedLow = low;
        _excludedHigh = high;
    }
    /// The write of another root with the same settings: no tag is left out any more, and what
    /// was asked of the DHCP contexts (family, server control range) stays known.
    void restart(COption* option) {
        _option = option;
        _mask = 0;
        _fewCount = 0;
        if (!_excluded.empty())
            _excluded.clear(); // clear() walks an empty tree all the same
        _excludedLow = INT32_MAX;
        _excludedHigh = INT32_MIN;
        _shutLow = _controlShutLow;
        _shutSpan = _controlShutSpan;
    }
    [[gnu::always_inline]] bool isExcluded(int32_t tag) const {
        if (tag < _excludedLow || tag > _excludedHigh)
            return false; // most options lie outside the range of the (header) tags left out
        const uint32_t bit = _maskBit(tag);
        if (bit < 64)
            return (_mask >> bit & 1) != 0; // every tag left out in the window is in the mask
        return _isExcludedElsewhere(tag);
    }
    /// Whether an option of the tag, of the DHCP context given, is written: server control
    /// options are left out when the context says so (the range asked of the DHCP context once
    /// per serialisation), and so are excluded tags.
    [[gnu::always_inline]] bool writes(const CDHCPContext* context, uint32_t tag) const {
        if (writesAtOnce(context, tag))
            return true;
        if (!_includeServerControl) {
            if (context != _judgedContext || context == nullptr)
                return _judge(context, tag);
            if (uint64_t{tag - _leftOutLow} < _leftOutCount)
                return false;
        } else if (context != _openContext) {
            return _open(context, tag);
        }
        return !isExcluded(static_cast<int32_t>(tag));
    }
    /// Whether writes is known true for the tag without asking anything: the usual option,
    /// none of the tags left out, of the DHCP context last judged. False says nothing.
    [[gnu::always_inline]] bool writesAtOnce(const CDHCPContext* context, uint32_t tag) const {
        return context == _openContext && uint64_t{tag - _shutLow} >= _shutSpan;
    }
    /// Whether writes is true for every tag from `low` to `high` of the DHCP context given, as
    /// far as it is known without judging anything: false where it is not known (a context not
    /// judged yet, a range across INT32_MAX, whose tags are not in order as excluded tags are),
    /// so that a run of options asks writes one by one.
    bool writesAll(const CDHCPContext* context, uint32_t low, uint32_t high) const {
        if (context == _openContext && low <= high) {
            // From the shut tags' low end the range lies past them, and reaches no further
            // round than 2^32.
            const uint32_t fromLow = low - _shutLow, toHigh = high - _shutLow;
            if (uint64_t{fromLow} >= _shutSpan && toHigh >= fromLow)
                return true;
        }
        constexpr uint32_t kSigned = static_cast<uint32_t>(INT32_MAX);
        if (low > high || (low <= kSigned) != (high <= kSigned))
            return false;
        if (!_includeServerControl) {
            if (context == nullptr || context != _judgedContext)
                return false;
            // The tags left out run from _leftOutLow (in 32-bit wrap-around); none of them is in
            // the range when its low end lies past them and the range does not reach round to
            // _leftOutLow again.
            const uint32_t fromLow = low - _leftOutLow, toHigh = high - _leftOutLow;
            if (uint64_t{fromLow} < _leftOutCount || toHigh < fromLow)
                return false;
        }
        return static_cast<int32_t>(high) < _excludedLow || static_cast<int32_t>(low) > _excludedHigh;
    }
    /// What the filter's answers rest on besides the tags left out: the server control setting
    /// and what was judged, opened and asked of DHCP contexts. Two runs of the same questions,
    /// each from equal judgments after restarting and leaving out the same tags, get the same
    /// answers.
    struct Judgments {
        bool includeServerControl;
        const CDHCPContext* judgedContext;
        uint32_t leftOutLow;
        uint64_t leftOutCount;
        const CDHCPContext* openContext;
        uint32_t controlShutLow;
        uint64_t controlShutSpan;
        const CDHCPContext* familyContext;
        uint8_t familyValue;
        uint32_t controlLow, controlHigh;
        bool operator==(const Judgments&) const = default;
    };
    Judgments judgments() const {
        return {_includeServerControl, _judgedContext, _leftOutLow,    _leftOutCount,
                _openContext,          _controlShutLow, _controlShutSpan, _familyContext,
                _familyValue,          _controlLow,    _controlHigh};
    }
    /// Whether what the DHCP context leaves out is known, so that writes cannot throw for it.
    bool hasJudged(const CDHCPContext* context) const {
        return _includeServerControl || (context != nullptr && context == _judgedContext);
    }
    /// Whether what was asked of DHCP contexts (family, server control range) was asked of this
    /// one alone, so that a context kept for the next write of its options knows nothing of
    /// another that may be gone by then.
    bool askedOnly(const CDHCPContext* context) const {
        return context != nullptr && _judgedContext == context &&
               (_familyContext == context || _familyContext == nullptr);
    }
    /// The value of the context's family, asked of the context once per serialisation and
    /// context.
    uint8_t familyOf(const CDHCPContext* context) const {
        if (context != _familyContext)
            _askFamily(context);
        return _familyValue;
    }
    bool emptyValue() const { return _emptyValue; }
    void setEmptyValue(bool empty) { _emptyValue = empty; }

private:
    COption* _option;
    bool _includeServerControl = true;
    /// The tags left out from _maskBase to _maskBase + 63 (in 32-bit wrap-around), one bit
    /// each. The window is placed by the first tag left out and stays until restart; while the
    /// mask is 0 no tag is left out at all.
    int32_t _maskBase = 0;
    uint64_t _mask = 0;
    uint32_t _maskBit(int32_t tag) const {
        return static_cast<uint32_t>(tag) - static_cast<uint32_t>(_maskBase);
    }
    /// The tags left out outside the window: the first in place, any further ones in the set.
    int32_t _few[8] = {};
    uint32_t _fewCount = 0;
    std::set<int32_t> _excluded;
    /// The lowest and highest tag left out (an empty range while none is).
    int32_t _excludedLow = INT32_MAX, _excludedHigh = INT32_MIN;
    /// The tags of the DHCP context _openContext that writes answers at once: every tag is
    /// written but the _shutSpan tags (unsigned, not across 2^32) from _shutLow, which hold
    /// the server control tags the context leaves out and every tag left out. _controlShutLow
    /// and _controlShutSpan are the server control tags alone, which restart goes back to.
    /// A span of 2^32 shuts every tag: so it is while no context is open.
    static constexpr uint64_t kAllTags = uint64_t{1} << 32;
    mutable const CDHCPContext* _openContext = nullptr;
    mutable uint32_t _shutLow = 0, _controlShutLow = 0;
    mutable uint64_t _shutSpan = kAllTags, _controlShutSpan = kAllTags;
    /// Adds the tags from `low` to `high` (low <= high) to the shut ones, as one span.
    void _shut(uint32_t low, uint32_t high) const {
        if (_shutSpan != 0) {
            const uint64_t last = _shutLow + _shutSpan - 1;
            if (_shutLow < low)
                low = _shutLow;
            if (last > high)
                high = static_cast<uint32_t>(last);
        }
        _shutLow = low;
        _shutSpan = uint64_t{high} - low + 1;
    }
    void _closeAll() const {
        _shutLow = _controlShutLow = 0;
        _shutSpan = _controlShutSpan = kAllTags;
    }
    /// Opens the context, whose server control tags left out are the `span` from `low`.
    void _openFor(const CDHCPContext* context, uint32_t low, uint64_t span) const;
    /// writes, server control options included, for a context not open yet: opens it.
    bool _open(const CDHCPContext* context, uint32_t tag) const;
    bool _emptyValue = false;
    /// The context last asked for its family, the family's value and its server control range;
    /// an empty range (low above high) for a family without one, whose context is asked (and
    /// fails) for each tag.
    mutable const CDHCPContext* _familyContext = nullptr;
    mutable uint8_t _familyValue = 0;
    mutable uint32_t _controlLow = 1, _controlHigh = 0;
    void _excludeElsewhere(int32_t tag);
    /// isExcluded for a tag outside the window.
    bool _isExcludedElsewhere(int32_t tag) const;
    void _askFamily(const CDHCPContext* context) const;
    /// The DHCP context last judged and the server control tags it leaves out: _leftOutCount
    /// tags from _leftOutLow (none while server control options are written). Null while none
    /// is known: a new server control setting forgets it, and a context whose family has no
    /// range is judged for every tag.
    mutable const CDHCPContext* _judgedContext = nullptr;
    mutable uint32_t _leftOutLow = 0;
    mutable uint64_t _leftOutCount = 0;
    /// writes for a context not judged yet (or none): judges it and remembers the answer.
    bool _judge(const CDHCPContext* context, uint32_t tag) const;
    static bool _isControlElsewhere(const CDHCPContext* context, uint32_t tag);
};

} // namespace qel
