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
    bool isExcluded(int32_t tag) const {
        for (uint32_t i = 0; i < _fewCount; ++i)
            if (_few[i] == tag)
                return true;
        return !_excluded.empty() && _excluded.count(tag) != 0;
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
    bool _emptyValue = false;
    mutable const CDHCPContext* _familyContext = nullptr;
    mutable CProtocolFamily _family{0};
    void _askFamily(const CDHCPContext* context) const;
};
