// class_b/dhcp/dhcp_base/COptionLookupHelper.h
#pragma once
#include "class_b/dhcp/dhcp_base/CTagPath.h"
#include "class_b/dhcp/dhcp_base/CVendorID.h"

namespace qel {

/// The key of a definition in the option catalogue: its full tag path and its vendor id,
/// ordered by tag path, then by vendor id.
class COptionLookupHelper {
public:
    COptionLookupHelper() : _vendorID(0) {}
    COptionLookupHelper(CTagPath tagPath, CVendorID vendorID)
        : _tagPath(std::move(tagPath)), _vendorID(std::move(vendorID)) {}
    COptionLookupHelper(const COptionLookupHelper&) = default;
    COptionLookupHelper& operator=(const COptionLookupHelper&) = default;
    virtual ~COptionLookupHelper();

    const CTagPath& tagPath() const { return _tagPath; }
    CVendorID vendorID() const { return _vendorID; }
    const CVendorID& vendorIDRef() const { return _vendorID; }

    bool operator<(const COptionLookupHelper& other) const {
        if (_tagPath < other._tagPath)
            return true;
        if (other._tagPath < _tagPath)
            return false;
        return _vendorID < other._vendorID;
    }
    bool operator==(const COptionLookupHelper& other) const {
        return _tagPath == other._tagPath && _vendorID == other._vendorID;
    }
    bool operator!=(const COptionLookupHelper& other) const { return !(*this == other); }

private:
    CTagPath _tagPath;
    CVendorID _vendorID;
};

/// A catalogue key by reference: a lookup builds no key of its own (a key holds two paths).
struct COptionLookupKeyRef {
    const CTagPath& tagPath;
    const CVendorID& vendorID;
};

/// Orders catalogue keys, and keys against references, as COptionLookupHelper does.
struct COptionLookupLess {
    using is_transparent = void;
    bool operator()(const COptionLookupHelper& a, const COptionLookupHelper& b) const {
        return a < b;
    }
    bool operator()(const COptionLookupHelper& a, const COptionLookupKeyRef& b) const {
        return less(a.tagPath(), a.vendorIDRef(), b.tagPath, b.vendorID);
    }
    bool operator()(const COptionLookupKeyRef& a, const COptionLookupHelper& b) const {
        return less(a.tagPath, a.vendorID, b.tagPath(), b.vendorIDRef());
    }
    static bool less(const CTagPath& pa, const CVendorID& va, const CTagPath& pb,
                     const CVendorID& vb) {
        if (pa < pb)
            return true;
        if (pb < pa)
            return false;
        return va < vb;
    }
};

} // namespace qel
