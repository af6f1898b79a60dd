// class_b/dhcp/dhcp_base/COptionOutputContext.h
#pragma once
#include "class_a/standard/CProtocolFamily.h"

#include <cstdint>
#include <set>

class CDHCPContext;
class COption;

/// The context of one serialisation: the root option, whether server control options are
/// written, the tags left out, and the empty-value mark of expression options.
class COptionOutputContext {
public:
    explicit COptionOutputContext(COption* option = nullptr) : _option(option) {}
    virtual ~COptionOutputContext();

    COption* option() const { return _option; }
    bool includeServerControl() const { return _includeServerControl; }
    void setIncludeServerControl(bool include) { _includeServerControl = include; }
    void exclude(int32_t tag);
    /// The write of another root with the same settings: no tag is left out any more, and what
    /// was asked of the DHCP contexts (family, server control range) stays known.
    void restart(COption* option) {
        _option = option;
        _fewCount = 0;
        _excluded.clear();
        _excludedLow = INT32_MAX;
        _excludedHigh = INT32_MIN;
    }
    bool isExcluded(int32_t tag) const {
        if (tag < _excludedLow || tag > _excludedHigh)
            return false; // most options lie outside the range of the (header) tags left out
        for (uint32_t i = 0; i < _fewCount; ++i)
            if (_few[i] == tag)
                return true;
        return !_excluded.empty() && _excluded.count(tag) != 0;
    }
    /// Whether an option of the tag, of the DHCP context given, is written: server control
    /// options are left out when the context says so (the range asked of the DHCP context once
    /// per serialisation), and so are excluded tags.
    [[gnu::always_inline]] bool writes(const CDHCPContext* context, uint32_t tag) const {
        if (!_includeServerControl && context != nullptr) {
            if (context != _controlContext)
                _askControlRange(context);
            if (_controlLow > _controlHigh ? _isControlElsewhere(context, tag)
                                           : tag >= _controlLow && tag <= _controlHigh)
                return false;
        }
        return !isExcluded(static_cast<int32_t>(tag));
    }
    /// The context's family, asked of the context once per serialisation and context.
    const CProtocolFamily& familyOf(const CDHCPContext* context) const {
        if (context != _familyContext)
            _askFamily(context);
        return _family;
    }
    bool emptyValue() const { return _emptyValue; }
    void setEmptyValue(bool empty) { _emptyValue = empty; }

private:
    COption* _option;
    bool _includeServerControl = true;
    /// The first tags left out in place (a serialisation leaves out a few header fields), any
    /// further ones in the set.
    int32_t _few[8] = {};
    uint32_t _fewCount = 0;
    std::set<int32_t> _excluded;
    /// The lowest and highest tag left out (an empty range while none is).
    int32_t _excludedLow = INT32_MAX, _excludedHigh = INT32_MIN;
    bool _emptyValue = false;
    mutable const CDHCPContext* _familyContext = nullptr;
    mutable CProtocolFamily _family{0};
    void _askFamily(const CDHCPContext* context) const;
    /// The server control range of the context's family; an empty range (low above high) for
    /// a family without one, whose context is asked (and fails) for each tag.
    mutable const CDHCPContext* _controlContext = nullptr;
    mutable uint32_t _controlLow = 1, _controlHigh = 0;
    void _askControlRange(const CDHCPContext* context) const;
    static bool _isControlElsewhere(const CDHCPContext* context, uint32_t tag);
};
