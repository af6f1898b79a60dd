// class_b/dhcp/dhcp_base/CFindHelper.h
#pragma once
#include "class_a/standard/CException.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionAttributes.h"
#include "class_b/dhcp/dhcp_base/COptionType.h"
#include "class_b/dhcp/dhcp_base/CTagPath.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

#include <cstdint>

namespace qel {

/// Fails a tree operation called on a leaf option.
[[noreturn]] inline void findHelperInvalid(const std::string& className, const char* operation,
                                           const void* object) {
    const std::string method = std::string("CFindHelper::") + operation;
    qel::throwException(QEL_SITE, className, method.c_str(), qel::CMessage("Invalid call."),
                        qel::CMessage("Method is not valid for this option type."),
                        qel::CException::Error, object);
}

/// The option-tree operations behind COption's tree interface. Only the helper of option
/// pointers does work; on a leaf option (any other value type) every operation fails.
template <class T>
class CFindHelper {
public:
    bool defined(const COption&, const CTagPath&, int32_t, uint32_t) {
        findHelperInvalid(qel::typeName<CFindHelper>(), "defined", this);
    }
    uint32_t instanceCount(const COption&, const CTagPath&, int32_t) {
        findHelperInvalid(qel::typeName<CFindHelper>(), "instanceCount", this);
    }
    void erase(COption&, const CTagPath&, uint32_t) {
        findHelperInvalid(qel::typeName<CFindHelper>(), "erase", this);
    }
    COptionPtr append(COption&, COptionPtr, const CTagPath&) {
        findHelperInvalid(qel::typeName<CFindHelper>(), "append", this);
    }
    COptionPtr overwrite(COption&, COptionPtr, const CTagPath&) {
        findHelperInvalid(qel::typeName<CFindHelper>(), "overwrite", this);
    }
    int32_t findInstance(const COption&, const CTagPath&, COptionPtr&, int32_t, int32_t) {
        findHelperInvalid(qel::typeName<CFindHelper>(), "findInstance", this);
    }
    COptionPtr find(const COption&, const CTagPath&, int32_t, uint32_t) {
        findHelperInvalid(qel::typeName<CFindHelper>(), "find", this);
    }
    bool find(const COption&, const CTagPath&, COptionPtr&, int32_t, uint32_t) {
        findHelperInvalid(qel::typeName<CFindHelper>(), "find", this);
    }
};

/// The container helper: sub-options are searched in list order and only the first
/// sub-option carrying the tag sought at a depth is descended into.
template <>
class CFindHelper<COptionPtr> {
public:
    bool defined(const COption& container, const CTagPath& path, int32_t type, uint32_t depth);
    uint32_t instanceCount(const COption& container, const CTagPath& path, int32_t type);
    /// Removes every sub-option with the last tag under the path; their parent links to the
    /// container are cleared.
    void erase(COption& container, const CTagPath& path, uint32_t depth);
    /// Takes the caller's reference to the option (its own copy) into the list.
    COptionPtr append(COption& container, COptionPtr&& option, const CTagPath& path);
    COptionPtr overwrite(COption& container, COptionPtr option, const CTagPath& path);
    int32_t findInstance(const COption& container, const CTagPath& path, COptionPtr& result,
                         int32_t previous, int32_t type);
    COptionPtr find(const COption& container, const CTagPath& path, int32_t type, uint32_t depth) {
        if (const COptionPtr* member = _member(container, path, type, depth))
            return *member;
        return _find(container, path, type, depth);
    }
    bool find(const COption& container, const CTagPath& path, COptionPtr& result, int32_t type,
              uint32_t depth) {
        if (const COptionPtr* member = _member(container, path, type, depth)) {
            result = *member;
            return true;
        }
        return _find(container, path, result, type, depth);
    }

private:
    /// The member a one-tag path names from the top (a header field, an option of a store):
    /// the first of the tag that the type admits, found in line by one scan of the list; null
    /// for any other path and for none, which the walk below then searches and names.
    static const COptionPtr* _member(const COption& container, const CTagPath& path, int32_t type,
                                     uint32_t depth) {
        if (depth != 0 || path.depth() != 1)
            return nullptr;
        const uint32_t tag = path.back();
        for (const COptionPtr& member : container.storage<COptionPtr>()) {
            const COption& option = *member.get();
            if (option.tag() == tag &&
                (type == COptionType::UNKNOWN || type == option.definition().typeCode()))
                return &member;
        }
        return nullptr;
    }
    COptionPtr _find(const COption& container, const CTagPath& path, int32_t type, uint32_t depth);
    bool _find(const COption& container, const CTagPath& path, COptionPtr& result, int32_t type,
               uint32_t depth);
    /// The container that receives an option added at the path; null when there is none.
    COption* _target(COption& container, const CTagPath& path);
};

} // namespace qel
