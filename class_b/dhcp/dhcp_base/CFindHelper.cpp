// class_b/dhcp/dhcp_base/CFindHelper.cpp
#include "class_b/dhcp/dhcp_base/CFindHelper.h"

#include "class_b/dhcp/dhcp_base/COptionAttributes.h"
#include "class_b/dhcp/dhcp_base/COptionType.h"

#include <utility>

namespace qel {

namespace {

bool isStore(const COption& option) {
    return option.tag() == COptionAttributes::kStoreTag;
}

/// Refuses an empty option given to append or overwrite, named by where it was to go: the
/// path, else the container itself.
void refuseEmpty(const COption& container, const COptionPtr& option, const CTagPath& path,
                 const char* method, const char* toContainer, const char* toOption,
                 const void* helper) {
    if (option.isValid())
        return;
    const bool named = path.empty() && isStore(container);
    qel::CMessage message = named ? qel::CMessage(toContainer) : qel::CMessage(toOption);
    message << (named ? container.name()
                      : path.empty() ? container.fullTagPath().string() : path.string());
    qel::throwException(QEL_SITE, qel::typeName<CFindHelper<COptionPtr>>(), method, message,
                        qel::CMessage("The option is empty."), qel::CException::Error, helper);
}

bool admits(int32_t filter, const COption& option) {
    return filter == COptionType::UNKNOWN || filter == option.definition().typeCode();
}

/// The walk of both finds: the first member with the path's last tag that the type admits,
/// descending only into the first member of each earlier tag; null when there is none. `last`
/// is the container searched last, `refused` the type of the last member that had the tag but
/// not the type (UNKNOWN for none).
const COptionPtr* walk(const COption& container, const CTagPath& path, int32_t type,
                       uint32_t depth, const COption*& last, int32_t& refused) {
    last = &container;
    refused = COptionType::UNKNOWN;
    for (uint64_t d = depth; d < path.depth(); ++d) {
        const bool atEnd = d + 1 == path.depth();
        const COption* next = nullptr;
        for (const COptionPtr& child : last->storage<COptionPtr>()) {
            if (child.get()->tag() != path[d])
                continue;
            if (!atEnd) {
                next = child.get();
                break;
            }
            if (admits(type, *child.get()))
                return &child;
            refused = child.get()->definition().typeCode();
        }
        if (next == nullptr)
            return nullptr;
        last = next;
    }
    return nullptr;
}

} // namespace

bool CFindHelper<COptionPtr>::_find(const COption& container, const CTagPath& path,
                                    COptionPtr& result, int32_t type, uint32_t depth) {
    const COption* last = nullptr;
    int32_t refused = COptionType::UNKNOWN;
    const COptionPtr* found = walk(container, path, type, depth, last, refused);
    if (found == nullptr)
        return false;
    result = *found;
    return true;
}

bool CFindHelper<COptionPtr>::defined(const COption& container, const CTagPath& path,
                                      int32_t type, uint32_t depth) {
    COptionPtr found;
    return find(container, path, found, type, depth);
}

COptionPtr CFindHelper<COptionPtr>::_find(const COption& container, const CTagPath& path,
                                          int32_t type, uint32_t depth) {
    const COption* current = nullptr;
    int32_t refused = COptionType::UNKNOWN;
    if (const COptionPtr* found = walk(container, path, type, depth, current, refused))
        return *found;
    const std::string where =
        isStore(*current) ? current->name() : current->fullTagPath().string();
    if (refused != COptionType::UNKNOWN) {
        qel::CMessage message =
            isStore(*current)
                ? qel::CMessage("Cannot find option %1 in container '%2' as type '%3'.")
                : qel::CMessage("Cannot find option %1 in option %2 as type '%3'.");
        qel::throwException(QEL_SITE, qel::typeName<CFindHelper>(), "CFindHelper::find",
                            message << path.string() << where << COptionType::typeName(type),
                            qel::CMessage("The option exists, but has type '%1'.")
                                << COptionType::typeName(refused),
                            qel::CException::Error, this);
    }
    qel::CMessage message = isStore(*current) ? qel::CMessage("Cannot find option %1 in container %2.")
                                              : qel::CMessage("Cannot find option %1 in option %2.");
    qel::throwException(QEL_SITE, qel::typeName<CFindHelper>(), "CFindHelper::find",
                        message << path.string() << where, qel::CMessage("No such option."),
                        qel::CException::Error, this);
}

void CFindHelper<COptionPtr>::erase(COption& container, const CTagPath& path, uint32_t depth) {
    COption* current = &container;
    for (uint64_t d = depth; d < path.depth(); ++d) {
        auto& list = current->storage<COptionPtr>();
        if (d + 1 == path.depth()) {
            // One pass: the members kept move up over the removed ones, in their order, and
            // the tail is dropped once (no shift of the rest per removed member).
            const uint32_t tag = path[d];
            auto kept = list.begin();
            for (auto it = list.begin(); it != list.end(); ++it) {
                COption& member = *it->get();
                if (member.tag() == tag) {
                    if (member.parent() == current)
                        member.setParent(nullptr);
                    continue;
                }
                if (kept != it)
                    *kept = std::move(*it);
                ++kept;
            }
            list.erase(kept, list.end());
            return;
        }
        COption* next = nullptr;
        for (const COptionPtr& child : list)
            if (child.get()->tag() == path[d]) {
                next = child.get();
                break;
            }
        if (next == nullptr)
            return;
        current = next;
    }
}

int32_t CFindHelper<COptionPtr>::findInstance(const COption& container, const CTagPath& path,
                                              COptionPtr& result, int32_t previous,
                                              int32_t type) {
    if (path.empty())
        return -1;
    const COption* parent = &container;
    if (path.depth() > 1) {
        if (!find(container, path.parent(), result, type, 0))
            return -1;
        parent = result.get();
    }
    const auto& list = parent->storage<COptionPtr>();
    const uint32_t tag = path.back();
    for (int64_t i = static_cast<int64_t>(previous) + 1; i < static_cast<int64_t>(list.size()); ++i) {
        const COption& child = *list[static_cast<size_t>(i)].get();
        if (child.tag() == tag && admits(type, child)) {
            result = list[static_cast<size_t>(i)];
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

uint32_t CFindHelper<COptionPtr>::instanceCount(const COption& container, const CTagPath& path,
                                                int32_t type) {
    uint32_t count = 0;
    int32_t index = -1;
    COptionPtr found;
    while ((index = findInstance(container, path, found, index, type)) != -1)
        ++count;
    return count;
}

COption* CFindHelper<COptionPtr>::_target(COption& container, const CTagPath& path) {
    if (path.empty())
        return &container;
    COption* first = nullptr;
    for (const COptionPtr& child : container.storage<COptionPtr>())
        if (child.get()->tag() == path[0]) {
            first = child.get();
            break;
        }
    if (first == nullptr || path.depth() == 1)
        return first;
    COptionPtr found;
    if (!find(*first, path, found, COptionType::UNKNOWN, 1))
        return nullptr;
    return found.get();
}

COptionPtr CFindHelper<COptionPtr>::append(COption& container, COptionPtr&& option,
                                           const CTagPath& path) {
    if (!option.isValid())
        refuseEmpty(container, option, path, "CFindHelper::append",
                    "Cannot append an empty option to container %1.",
                    "Cannot append an empty option to option %1.", this);
    // Appending to the container itself (an empty path) searches nothing.
    COption* target = path.empty() ? &container : _target(container, path);
    if (target == nullptr)
        qel::throwException(QEL_SITE, qel::typeName<CFindHelper>(), "CFindHelper::append",
                            qel::CMessage("Cannot append option %1 to option %2.")
                                << option.get()->tag() << path.string(),
                            qel::CMessage("Suboption %1 does not exist in this container.")
                                << path.string(),
                            qel::CException::Error, this);
    auto& list = target->storage<COptionPtr>();
    COption* added = option.get();
    list.push_back(std::move(option));
    if (isStore(*target))
        added->setParent(nullptr);
    else if (added->parent() != nullptr)
        added->setParent(target);
    return list.back();
}

COptionPtr CFindHelper<COptionPtr>::overwrite(COption& container, COptionPtr option,
                                              const CTagPath& path) {
    refuseEmpty(container, option, path, "CFindHelper::overwrite",
                "Cannot overwrite an empty option in container %1.",
                "Cannot overwrite an empty option in option %1.", this);
    COption* target = _target(container, path);
    if (target == nullptr)
        qel::throwException(QEL_SITE, qel::typeName<CFindHelper>(), "CFindHelper::overwrite",
                            qel::CMessage("Cannot overwrite option %1 in option %2.")
                                << option.get()->tag() << path.string(),
                            qel::CMessage("Suboption %1 does not exist in this container.")
                                << path.string(),
                            qel::CException::Error, this);
    COptionPtr existing;
    if (!target->find(CTagPath(option.get()->tag()), existing,
                      COptionType::UNKNOWN, 0))
        return target->append(option, CTagPath());
    COption& e = *existing.get();
    const bool hadParent = option.get()->parent() != nullptr;
    e = *option.get();
    if (isStore(*target))
        e.setParent(nullptr);
    else
        e.setParent(hadParent ? target : nullptr);
    e.adoptChildren();
    return existing;
}

} // namespace qel
