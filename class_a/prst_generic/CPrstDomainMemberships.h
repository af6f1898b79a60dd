// class_a/prst_generic/CPrstDomainMemberships.h
#pragma once
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CIPersistentObject.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstLinkByIndexAttr.h"
#include "class_a/prst_generic/CPrstDomainID.h"
#include "class_a/security/CDomainMemberships.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qel {

/// The stored domain list of one secured record, in "qel_domain_mships": the in-memory set of
/// (domain id, type) and the ordered link "DOM_LIST" to one domain-id record per domain, keyed
/// by the domain id, each stamped with the owning row's key and table. Every change goes to
/// both; Administrators (0) leaves neither without force. The links own their domain-id
/// records: removing a link removes its record at the next commit. Until the record is first
/// stored (links need its key) the domains are kept in the set only. One thread.
class CPrstDomainMemberships : public CDomainMemberships,
                               public CIPersistentObject<CPrstDomainMemberships> {
public:
    using DomainList = CPrstLinkByIndexAttr<CPrstDomainMemberships, CPrstDomainID>;
    using Link = DomainList::Link;

    /// The object of an existing or given identity.
    CPrstDomainMemberships(CPrstContext* context, const CPrstID& id, bool persistent);
    /// A new record; with load flag 1 the set is filled from the links after construction.
    explicit CPrstDomainMemberships(CPrstContext* context, bool persistent = true);
    CPrstDomainMemberships(CPrstContext* context, int32_t loadFlag, bool persistent);
    /// The forms the class prototype makes records with.
    CPrstDomainMemberships(CPrstController* controller, int);
    CPrstDomainMemberships(CPrstController* controller, const CPrstID& id, int);
    ~CPrstDomainMemberships() override;

    static const std::string& prstClassName();
    static const std::string& membershipsTable();
    static const std::string& linksTable();
    /// The link attribute (SRC_ATTR_NAME) of the domain links.
    static const std::string& domainListName();
    static const std::string& domainIDStatement();

    /// Links the record of the domain, making one when the id is not linked yet.
    void addMembership(int32_t id, int32_t type) override;
    void addMemberships(const CDomainMemberships& other) override;
    void addMembership(const CDomainID& domain, int32_t type) override;
    /// Links the given stored domain-id record itself (typed and stamped with the owner).
    void addRecord(CPrstDomainID* record, int32_t type);
    bool addMembershipIfAbsent(const CDomainID& domain, int32_t type) override;
    /// The link of an id that is not linked fails in the link and leaves the set as it was.
    void removeMembership(int32_t id, bool force) override;
    void removeMembership(const CDomainID& domain, bool force) override;
    void clearMemberships(bool force) override;
    /// The linked ids (not the in-memory set).
    std::set<int32_t> domainIds() const override;
    std::set<CDomainID> userRoleDomains() const override;
    void assign(const CDomainMemberships& other) override;
    /// The same ids as the other's links afterwards; ids linked on both sides keep this side's
    /// record and type.
    CPrstDomainMemberships& operator=(const CPrstDomainMemberships& other);
    bool contains(const CDomainID& domain) const;

    /// Stamps every linked record with the owning row's key and table.
    void setOwner(int32_t key, const std::string& table);
    const std::string& ownerTable() const { return _ownerTable; }

    /// One "<name or id>=<type text>" line per linked domain, in key order; with the
    /// context's flag set the ids, without it the domain's name where one name record exists.
    std::string string() const override;
    /// The text `string` writes for these (name or id, type text) entries, given in key order.
    static std::string text(const std::vector<std::pair<std::string, std::string>>& entries);
    /// Clears (without force), then links the "<id>=<type text>" lines.
    void string(const std::string& text) override;
    std::string levelClassName() const override { return prstClassName(); }
    std::string persistentClassName() const { return userClassName(); }

    ObjectListPtr selectByDomainID(const CDomainID& domain, int32_t mode, int32_t count);

    CPrstDomainMemberships* _newInstance(const CPrstID& id, bool persistent) override;
    CPrstDomainMemberships* _newInstance(bool persistent) override;
    void _postConstruction(int32_t flag) override;
    /// A record's first commit gives it its key and then links the domains it holds.
    void commit(int32_t argument, int32_t mode) override;

    DomainList& domainList() const { return _list; }

private:
    void _finish();
    /// Step A: a new stored domain-id record for (id, type), stamped with the owner.
    CPrstUserClassPtr<CPrstDomainID> _newRecord(int32_t id, int32_t type);
    /// Step B: (id, type) into the set, then the record linked under its id.
    void _link(const CPrstUserClassPtr<CPrstDomainID>& record);
    /// A record without a key yet keeps its domains in the set; its first commit links them.
    bool _stored() const;
    bool _linked(int32_t id) const;
    void _add(int32_t id, int32_t type);
    /// (id, type) of every linked domain, or of the set while nothing can link.
    std::set<CDomainID> _entries() const;
    bool _flag() const;

    mutable DomainList _list;
    int32_t _ownerKey = -1;
    std::string _ownerTable;
    int32_t _loadFlag = 1;
};

extern template class CIPersistentObject<CPrstDomainMemberships>;

// The domain links' members, compiled once, in CPrstDomainMemberships.cpp.
extern template class CPrstLink2ManyAttr<CPrstDomainMemberships, CPrstDomainID>;

} // namespace qel
