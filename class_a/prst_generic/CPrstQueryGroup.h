// class_a/prst_generic/CPrstQueryGroup.h
#pragma once
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/oodb_persistence/CPrstBiLink2OrderedMany.h"
#include "class_a/oodb_persistence/CPrstBiLinkByIndexAttr.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstNames.h"
#include "class_a/prst_generic/CPrstSecuredQuery.h"
#include "class_a/prst_generic/CPrstUnitOfWork.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <string>

namespace qel {

/// A named group of stored queries of class Q, the twins' common part: NAME, DESCRIPTION and
/// the member end (role 0, "QUERY_MEMBERS") of the ordered bidirectional link whose rows live
/// in T::linkTable() and whose other end is Q's T::peerColumn(). Members come in ascending
/// order of their object ids. T gives prstClassName(), queryTable(), linkTable(),
/// peerColumn(), the failure texts and whether a text without "domains" adds Observers.
#define QEL_QUERY_GROUP_MEMBERS                                                                    \
    "QUERY_MEMBERS", T::queryTable(),                                                              \
        CPrstID(CPrstNames::biLink2OrderedMany(), 0, CPrstSimpleID(T::linkTable(), -1)),           \
        T::peerColumn(), _owner(), T::linkTable(), 1, ""

template <class T, class Q> class CPrstQueryGroup : public CPrstSecuredQuery<T> {
    using Base = CPrstSecuredQuery<T>;

public:
    using Members = CPrstBiLinkByIndexAttr<T, Q, CPrstBiLink2OrderedMany, 0>;
    using MemberPtr = CPrstUserClassPtr<Q>;

    using Base::Base;
    ~CPrstQueryGroup() override = default;

    std::string name() const { return _name.value(); }
    void setName(const std::string& name) { _name.value(name); }
    std::string description() const { return _description.value(); }
    void setDescription(const std::string& text) { _description.value(text); }
    Members& members() { return _queryMembers; }
    size_t memberCount() { return _queryMembers.size(); }

    /// "name" required; a text without "description" clears it. Member keys are ignored.
    void string(const std::string& text) override {
        const CStringMap map(text);
        if (map.exists("oid"))
            this->setOID(map.getLong("oid"));
        if (map.getOr("name", std::string()).empty())
            QEL_THROW(CException, T::stringMethod(), CMessage(T::setFailure()),
                      CMessage("Missing key 'name'."));
        Base::_checkName(map.get("name"), T::stringMethod(), T::setFailure());
        setName(map.get("name"));
        setDescription(map.getOr("description", std::string()));
        this->_refuseDomainKeys(map, T::stringMethod(), T::setFailure());
        if (T::observersWithoutDomains())
            this->securedObject().securedMemberships().addMembershipIfAbsent(CDomainID(1), 1);
        this->_modTimeFromText(map);
    }
    std::string string() const override {
        CStringMap map;
        map.set("name", name());
        map.set("description", description());
        map.set("mod_time", this->modTime().dateUTC());
        map.setLong("oid", this->oid());
        return this->_recordText(map, T::stringMethod(),
                                 "Cannot write a query group record as text.");
    }

    /// Replaces the members by the queries a comma list names (a name first, else an object
    /// id); every field is resolved before anything changes.
    void _members(const std::string& text, int32_t mode) {
        const auto queries = Base::template _resolve<Q>(
            this->parentSession(), text, [](const std::string& field) {
                QEL_THROW_STATIC(CPrstException<14>, T::membersMethod(),
                                 CMessage("Cannot find query '%1' by name or object id.") << field,
                                 CMessage("No such query."));
            });
        {
            const CPrstBiLinkRemoveMode<Members> outer(_queryMembers, mode != 0);
            Base::_unlinkAll(_queryMembers);
        }
        for (const MemberPtr& query : queries)
            _addMember(query, mode != 0);
    }
    std::string _membersText() { return this->_linkedText(_queryMembers); }
    bool _hasMember(int32_t query) { return _queryMembers.contains(_key(query)); }
    MemberPtr _removeMember(int32_t query, bool mode) {
        const CPrstBiLinkRemoveMode<Members> flag(_queryMembers, mode);
        return _queryMembers.remove(_key(query), true);
    }
    void _addMember(MemberPtr query, bool mode) {
        const CPrstBiLinkRemoveMode<Members> flag(_queryMembers, mode);
        _queryMembers.insert(_key(query->oid()), query);
    }

    /// The group's row, the rows of the members it dropped and those of the members it
    /// gained are written in one transaction: a commit that fails half-way stores none of it.
    /// A removal also deletes the link rows it did not load: a query another session linked
    /// since would otherwise keep a row that names no group. Once the group's own row is
    /// deleted, a query's commit that links the group waits for this transaction (it locks
    /// the row), so no row is added behind the removal. The other way round, every query that
    /// gains a row here is looked up again with its row locked inside the transaction: one
    /// another session removed refuses the commit, and a removal still to come waits for it.
    void commit(int32_t argument, int32_t mode) override {
        CPrstUnitOfWork work(this->parentSession(), T::queryTable());
        const int32_t removed = this->isDeleted() ? this->id().simpleID().pk() : -1;
        if (!this->isDeleted())
            _lockNewMembers();
        Base::commit(argument, mode);
        if (removed >= 0)
            this->_dropLinkRows(T::linkTable(), dropLinksTag(), "BI_SRC_REF", removed);
        work.done();
    }
    /// The statement that deletes the link rows of a group's key.
    static const std::string& dropLinksTag() {
        static const std::string tag("query.group_links_drop");
        return tag;
    }

    /// The key a member is filed under: (this group's object id, the query's).
    CPrstBiLinkKey memberKey(int32_t query) const { return _key(query); }

    CGeneralPtr<CQuerySpec> querySpec() const override {
        if (!T::specByName())
            return Base::querySpec();
        CGeneralPtr<CQuerySpec> spec(new CQuerySpec(130));
        spec.get()->add("NAME", name());
        return spec;
    }
    std::string levelClassName() const override { return T::prstClassName(); }

protected:
    /// This object as the T it becomes: the link keeps the address while T is still being
    /// built (T adds no base before this one, so the addresses agree).
    T* _owner() { return static_cast<T*>(static_cast<void*>(this)); }
    /// The link key of a member: this group's object id, then the query's.
    CPrstBiLinkKey _key(int32_t query) const {
        return CPrstBiLinkKey(static_cast<uint32_t>(this->oid()), static_cast<uint32_t>(query));
    }

private:
    /// Locks the query of every member row not stored yet (its key's sequence is the query's
    /// object id); a query that is gone refuses the commit.
    void _lockNewMembers() {
        for (auto it = _queryMembers.begin(); it != _queryMembers.end(); ++it) {
            const auto row = it.rowPtr();
            if (row.get() == nullptr || row->id().simpleID().pk() >= 0)
                continue;
            this->template _locked<Q>(static_cast<int32_t>(it.key().sequence),
                                      "CPrstQueryGroup::commit", "No such query.");
        }
    }

    CPrstAttr<std::string> _name = this->_textColumn("NAME");
    CPrstAttr<std::string> _description = this->_textColumn("DESCRIPTION");
    Members _queryMembers{QEL_QUERY_GROUP_MEMBERS};
    bool _constructed = this->_finishConstruction(_queryMembers);
};

#undef QEL_QUERY_GROUP_MEMBERS

} // namespace qel
