// class_a/prst_generic/CPrstSecuredQuery.h
#pragma once
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/oodb_persistence/CPrstBiLinkKey.h"
#include "class_a/oodb_persistence/CPrstBiLinkRemoveMode.h"
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstOID.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/oodb_persistence/CSecurityStrategy.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CGenericDBProxy.h"
#include "class_a/prst_generic/CPersistentSecuredObject.h"
#include "class_a/prst_generic/CPrstUnitOfWork.h"
#include "class_a/security/CSecurityException.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/CTimeT.h"
#include "class_a/standard/qel_text.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qel {

/// The base of the stored queries and query groups: a secured record whose object id for
/// sequence number n is CPrstOID::make(n + oidOffset), that is (n + 625 + 100) x 16, whose
/// NAME is unique in its table, and which links to the other kind by comma lists of names or
/// object ids. T has name() and the static prstClassName() and queryTable().
template <class T> class CPrstSecuredQuery : public CPersistentSecuredObject<T> {
    using Base = CPersistentSecuredObject<T>;

public:
    static constexpr int64_t oidOffset = 625;

    /// A new record of T's table.
    explicit CPrstSecuredQuery(CPrstContext* context, bool persistent = true)
        : Base(context, T::prstClassName(), false, T::queryTable(), T::queryTable(), persistent) {}
    /// The stored record of the identity.
    CPrstSecuredQuery(CPrstContext* context, const CPrstID& id, bool persistent)
        : Base(context, id, T::queryTable(), persistent), _storedForm(true) {}
    /// The form the class prototype makes stored records with.
    CPrstSecuredQuery(CPrstController* controller, const CPrstID& id, int)
        : Base(controller, id, T::queryTable(), true), _storedForm(true) {}
    ~CPrstSecuredQuery() override = default;

    int32_t makeOID(int64_t sequence) const override {
        return CPrstOID::make(sequence + oidOffset);
    }

    /// A changed record whose name another stored record of its table has is refused.
    void commit(int32_t argument, int32_t mode) override {
        if (this->isModified() && !this->isDeleted()) {
            const T& self = static_cast<const T&>(*this);
            for (auto& other : _byName<T>(this->parentSession(), self.name()))
                if (other->id().simpleID().pk() != this->id().simpleID().pk())
                    QEL_THROW(CException, "CPrstSecuredQuery::commit",
                              CMessage("Cannot commit record %1 of class %2.")
                                  << this->oid() << T::prstClassName(),
                              CMessage("A record named '%1' exists already.") << self.name());
        }
        Base::commit(argument, mode);
    }

    T* _newInstance(const CPrstID& id, bool persistent) override {
        auto* made = new T(this->context(), id, persistent);
        made->setInstanceMode(this->instanceMode());
        return made;
    }
    T* _newInstance(bool persistent) override { return new T(this->context(), persistent); }

    static const std::string& nameTag() {
        static const std::string tag("query.name");
        return tag;
    }
    /// The statement that selects the record of an object id and locks its row until the
    /// transaction ends.
    static const std::string& lockTag() {
        static const std::string tag("query.oid_lock");
        return tag;
    }

    /// The statement that deletes the group links of a query's key.
    static const std::string& queryLinksDropTag() {
        static const std::string tag("query.query_links_drop");
        return tag;
    }

    /// Names are items of comma lists in the text forms: a name holding ",", "=" or a line
    /// break is refused.
    static void _checkName(const std::string& name, const char* method, const char* message) {
        if (name.find_first_of(",=\r\n") != std::string::npos)
            QEL_THROW_STATIC(CException, method, CMessage(message),
                             CMessage("The name '%1' holds ',', '=' or a line break.") << name);
    }

protected:
    /// The failure texts of a move between two groups: the method, a source group that is
    /// not there (%1 its id), a source group that does not hold the query (%1 the query's
    /// label, %2 the group's name), a destination that is not there (%1 its id), and the
    /// reason for a group that is not there.
    struct MoveTexts {
        const char* method;
        const char* noSource;
        const char* notInSource;
        const char* noDestination;
        const char* noGroup;
    };
    template <class G> using GroupList = std::vector<CPrstUserClassPtr<G>>;
    template <class G> using PendingGroups = std::optional<GroupList<G>>;

    /// A text column of T's table: a stored record reads it from its row, a new one starts
    /// empty and writes it at its first commit.
    CPrstAttr<std::string> _textColumn(const char* column) {
        if (_storedForm)
            return CPrstAttr<std::string>(column, CDBFieldType::dbTypeString(), T::queryTable(),
                                          this);
        return CPrstAttr<std::string>(column, CDBFieldType::dbTypeString(), T::queryTable(),
                                      std::string(), this);
    }
    /// A column of T's table that every form starts at the value (written at the next commit).
    template <class V>
    CPrstAttr<V> _column(const char* column, const std::string& typeTag, const V& value) {
        return CPrstAttr<V>(column, typeTag, T::queryTable(), value, this);
    }
    /// The initializer of T's last member: commits cascade to the attributes, and the group
    /// link does not own the groups.
    template <class GROUPS> bool _finishConstruction(GROUPS& groups) {
        this->setCascade(true);
        groups.setOwnsElements(false);
        return true;
    }

    /// The stored records of class R with the name, in key order.
    template <class R>
    static std::vector<CPrstUserClassPtr<R>> _byName(CPrstDBSession* session,
                                                     const std::string& name) {
        CStringMap arguments(false);
        arguments["NAME"] = name;
        return _select<R>(session, nameTag(), arguments, 50);
    }
    /// The stored record of class R with the object id; empty when there is none.
    template <class R>
    static CPrstUserClassPtr<R> _byOID(CPrstDBSession* session, int32_t oid) {
        CStringMap arguments(false);
        arguments.setLong(CFirstClassObject<R>::oidColumnName(), oid);
        auto found = _select<R>(session, CFirstClassObject<R>::oidTag(), arguments, 1);
        return found.empty() ? CPrstUserClassPtr<R>(session) : found.front();
    }
    /// The records of class R that the comma fields of the text name, in field order: a field
    /// is a NAME first, else an object id in unsigned decimal. A field that names nothing
    /// calls fail with the field (which throws). Nothing is changed.
    template <class R>
    static std::vector<CPrstUserClassPtr<R>>
    _resolve(CPrstDBSession* session, const std::string& text,
             const std::function<void(const std::string&)>& fail) {
        std::vector<CPrstUserClassPtr<R>> found;
        std::string rest = text;
        std::string field;
        while (qel_text::token(rest, ',', field)) {
            auto named = _byName<R>(session, field);
            if (!named.empty()) {
                found.push_back(named.front());
                continue;
            }
            const int64_t oid = _unsignedDecimal(field);
            CPrstUserClassPtr<R> byId(session);
            if (oid >= 0 && oid <= INT32_MAX)
                byId = _byOID<R>(session, static_cast<int32_t>(oid));
            if (byId.get() == nullptr)
                fail(field);
            found.push_back(byId);
        }
        return found;
    }
    /// The names of the linked records in collection order joined by ","; their object ids
    /// with the context's flag.
    template <class ATTR> std::string _linkedText(ATTR& attribute) const {
        const bool ids = _idsFlag(attribute);
        std::string text;
        for (auto it = attribute.begin(); it != attribute.end(); ++it) {
            auto element = it.element();
            text += (text.empty() ? "" : ",") +
                    (ids ? std::to_string(element->oid()) : element->name());
        }
        return text;
    }
    /// Replaces the link's elements by the groups, each under (its object id, this record's).
    template <class ATTR, class G>
    void _linkGroups(ATTR& attribute, const std::vector<CPrstUserClassPtr<G>>& groups) {
        _unlinkAll(attribute);
        for (const auto& group : groups) {
            const CPrstBiLinkRemoveMode<ATTR> mode(attribute, true);
            attribute.insert(CPrstBiLinkKey(static_cast<uint32_t>(group->oid()),
                                            static_cast<uint32_t>(this->oid())),
                             group);
        }
    }
    /// The groups as the link will list them: in object id order, by name or object id.
    template <class ATTR, class G>
    std::string _groupsText(const ATTR& attribute,
                            std::vector<CPrstUserClassPtr<G>> groups) const {
        std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
            return static_cast<uint32_t>(a->oid()) < static_cast<uint32_t>(b->oid());
        });
        const bool ids = _idsFlag(attribute);
        std::string text;
        for (const auto& group : groups)
            text += (text.empty() ? "" : ",") +
                    (ids ? std::to_string(group->oid()) : group->name());
        return text;
    }
    /// The persistence context's flag (object ids instead of names); a record a prototype
    /// made has no context of its own and reaches it through its table's proxy.
    template <class ATTR> bool _idsFlag(const ATTR& attribute) const {
        CPrstContext* context = _queryContext();
        if (context == nullptr)
            if (auto* proxy = dynamic_cast<CGenericDBProxy*>(attribute.dbProxy()))
                context = proxy->context();
        return context != nullptr && context->flag();
    }
    /// The record's persistence context; a record a prototype made reaches it through its
    /// table's proxy.
    CPrstContext* _queryContext() const {
        if (this->context() != nullptr)
            return this->context();
        CPrstDBSession* session = this->dbSession();
        if (session == nullptr || !session->hasProxy(T::queryTable()))
            return nullptr;
        auto* proxy = dynamic_cast<CGenericDBProxy*>((*session)[T::queryTable()]);
        return proxy != nullptr ? proxy->context() : nullptr;
    }
    /// Every element of the link taken out by its key, its row deleted at the next commit,
    /// with the remove mode set for each single removal.
    template <class ATTR> static void _unlinkAll(ATTR& attribute) {
        std::vector<CPrstBiLinkKey> keys;
        for (auto it = attribute.begin(); it != attribute.end(); ++it)
            keys.push_back(it.key());
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            const CPrstBiLinkRemoveMode<ATTR> mode(attribute, true);
            attribute.remove(*key, true);
        }
    }

    /// Throws as a member of T would.
    template <class E = CException>
    [[noreturn]] void _fail(const char* method, const CMessage& message,
                            const CMessage& reason) const {
        throwException<E>(QEL_SITE, typeName<T*>(), method, message, reason, CException::Error,
                          static_cast<const T*>(this));
    }
    /// The domain keys are refused: these records do not keep domain lists from text yet.
    void _refuseDomainKeys(const CStringMap& map, const char* method, const char* failure) const {
        for (const char* key : {"domains", "domains+", "domains-"})
            if (map.exists(key))
                _fail(method, CMessage(failure),
                      CMessage("Key '%1' needs the domain records, which are not kept yet.")
                          << key);
    }
    /// Takes the modification time of a record text that has one; a time that does not read
    /// as a date is 0.
    void _modTimeFromText(const CStringMap& map) {
        if (!map.exists("mod_time"))
            return;
        CTimeT time(0);
        if (!time.parseDateUTC(map.get("mod_time")))
            time = CTimeT(0);
        this->setModTime(time);
    }
    /// The record text of the map; a value that holds a line break is refused.
    std::string _recordText(const CStringMap& map, const char* method, const char* failure) const {
        for (const auto& [key, value] : map)
            if (value.find_first_of("\r\n") != std::string::npos)
                _fail(method, CMessage(failure),
                      CMessage("The value of '%1' holds a line break.") << key);
        return map.string();
    }

    /// The key the query's group link files the group under: (the group's object id, the
    /// query's).
    CPrstBiLinkKey _groupLinkKey(int32_t group) const {
        return CPrstBiLinkKey(static_cast<uint32_t>(group), static_cast<uint32_t>(this->oid()));
    }
    /// Stages the groups a comma list names (a name first, else an object id) as the query's
    /// groups, each once, as the link will hold them; a field that names no group throws and
    /// changes nothing. A stored query links them at once (apply), a new one at its first
    /// commit.
    template <class G>
    void _stageGroups(PendingGroups<G>& pending, const std::string& text, const char* method,
                      const char* message, const std::function<void()>& apply) {
        GroupList<G> groups =
            _resolve<G>(this->parentSession(), text, [&](const std::string& field) {
                _fail<CPrstException<14>>(method, CMessage(message) << field,
                                          CMessage("No such group."));
            });
        GroupList<G> once;
        for (auto& group : groups)
            if (std::none_of(once.begin(), once.end(),
                             [&](const auto& kept) { return kept->oid() == group->oid(); }))
                once.push_back(group);
        pending = std::move(once);
        if (this->id().simpleID().pk() >= 0)
            apply();
    }
    /// The number of groups the query is in: the staged ones, else the linked ones.
    template <class ATTR, class G>
    size_t _groupCount(const ATTR& attribute, const PendingGroups<G>& pending) const {
        return pending ? pending->size() : const_cast<ATTR&>(attribute).size();
    }
    /// Links the staged groups, if any, and forgets them.
    template <class ATTR, class G> void _linkPending(ATTR& attribute, PendingGroups<G>& pending) {
        if (!pending)
            return;
        _linkGroups(attribute, *pending);
        pending.reset();
    }
    /// The groups text: the staged groups as the link will list them, else the linked ones.
    template <class ATTR, class G>
    std::string _groupsText(const ATTR& attribute, const PendingGroups<G>& pending) const {
        auto& links = const_cast<ATTR&>(attribute);
        return pending ? _groupsText(links, *pending) : _linkedText(links);
    }
    /// Commits the query and the lists it staged in one transaction: a query not stored yet
    /// is written first, so that the lists can name its key (apply links them), then again
    /// with its lists. Before the links are written, recheck looks at their groups again
    /// inside that transaction (see _recheckGroups). A removal also deletes the rows of the
    /// groups' link table that name the query and were not loaded: a group another session
    /// gave the query since would otherwise keep a row that names no query.
    void _commitStaged(int32_t argument, int32_t mode, bool staged,
                       const std::function<void()>& apply, const std::function<void()>& recheck,
                       const std::string& linkTable) {
        CPrstUnitOfWork work(this->parentSession(), T::queryTable());
        const int32_t removed = this->isDeleted() ? this->id().simpleID().pk() : -1;
        if (staged && this->id().simpleID().pk() < 0 && !this->isDeleted())
            CPrstSecuredQuery<T>::commit(argument, mode);
        if (!this->isDeleted()) {
            apply();
            recheck();
        }
        CPrstSecuredQuery<T>::commit(argument, mode);
        if (removed >= 0)
            _dropLinkRows(linkTable, queryLinksDropTag(), "BI_DEST_REF", removed);
        work.done();
    }
    /// Deletes the rows of the link table whose column holds the key, in the open transaction.
    void _dropLinkRows(const std::string& linkTable, const std::string& tag, const char* column,
                       int32_t key) {
        CStringMap arguments(false);
        arguments.setLong(column, key);
        (*this->parentSession())[linkTable]->execute(tag, arguments, kPrstDBMode);
    }
    /// After a commit that wrote the moves: the groups moved into are stored links now.
    void _forgetMoves() { _movedInto.clear(); }
    /// Another session may have removed a group, or taken the write right on it, since the
    /// query was linked to it: every group of a link not stored yet is looked up again, its
    /// row locked (see _locked), and a group the query was moved into checked for the
    /// write right again, inside the commit's transaction. A group that is gone refuses the
    /// commit with "Cannot change record %1 of class %2." and the texts' reason for a group
    /// that is not there.
    template <class G, class ATTR> void _recheckGroups(ATTR& groups, const MoveTexts& texts) {
        static const char* const method = "CPrstSecuredQuery::commit";
        for (auto it = groups.begin(); it != groups.end(); ++it) {
            const auto row = it.rowPtr();
            if (row.get() == nullptr || row->id().simpleID().pk() >= 0)
                continue;
            const auto oid = static_cast<int32_t>(it.key().index);
            const CPrstUserClassPtr<G> group = _locked<G>(oid, method, texts.noGroup);
            if (_movedInto.count(oid) != 0)
                _requireWrite(*_stamped(group), method);
        }
    }
    /// The record of class R with the object id, its row locked until the commit's transaction
    /// ends, so that another session's removal of it waits for the commit and then fails. A
    /// record that is gone, or whose row another session's open transaction holds past the
    /// lock time-out, refuses the commit with "Cannot change record %1 of class %2." and the
    /// reason; a look-up that fails otherwise throws its own failure.
    template <class R>
    CPrstUserClassPtr<R> _locked(int32_t oid, const char* method, const char* reason) {
        CPrstDBSession* session = this->parentSession();
        const auto refuse = [&] {
            _fail(method,
                  CMessage("Cannot change record %1 of class %2.") << oid << R::prstClassName(),
                  CMessage(reason));
        };
        std::vector<CPrstUserClassPtr<R>> locked;
        try {
            CStringMap arguments(false);
            arguments.setLong(CFirstClassObject<R>::oidColumnName(), oid);
            locked = _select<R>(session, lockTag(), arguments, 1);
        } catch (CException&) {
            // The engine reports why (a lock conflict) to the session's exception facade; the
            // plain look-up tells a held row from a database that fails.
            _byOID<R>(session, oid);
            refuse();
        }
        if (locked.empty())
            refuse();
        return locked.front();
    }
    /// Moves the query from the group with the source object id to the one with the
    /// destination object id (the link's remove mode set to mode for the insertion). Both
    /// groups are looked up, and the write right on the query and both groups checked, before
    /// anything changes: a move that fails leaves the query's groups as they were. The groups
    /// get the query's access token, when it has one. Nothing is committed.
    template <class G, class ATTR>
    void _moveBetweenGroups(ATTR& groups, int32_t source, int32_t destination, uint8_t mode,
                            const MoveTexts& texts, const std::string& label) {
        CPrstDBSession* session = this->parentSession();
        const CPrstUserClassPtr<G> from = _byOID<G>(session, source);
        if (from.get() == nullptr)
            _fail(texts.method, CMessage(texts.noSource) << source, CMessage(texts.noGroup));
        if (!groups.contains(_groupLinkKey(source)))
            _fail(texts.method, CMessage(texts.notInSource) << label << from->name(),
                  CMessage("No such query."));
        const CPrstUserClassPtr<G> to = _byOID<G>(session, destination);
        if (to.get() == nullptr)
            _fail(texts.method, CMessage(texts.noDestination) << destination,
                  CMessage(texts.noGroup));
        _requireWrite(static_cast<const T&>(*this), texts.method);
        _requireWrite(*_stamped(from), texts.method);
        _requireWrite(*_stamped(to), texts.method);
        // The query's own end is what its commit writes; the groups' ends follow it.
        {
            const CPrstBiLinkRemoveMode<ATTR> flag(groups, true);
            groups.remove(_groupLinkKey(source), true);
        }
        const CPrstBiLinkRemoveMode<ATTR> flag(groups, mode != 0);
        groups.insert(_groupLinkKey(to->oid()), to);
        _movedInto.insert(to->oid());
    }

private:
    bool _storedForm = false;
    /// The groups the query was moved into since its last commit.
    std::set<int32_t> _movedInto;

    /// The group with the query's access token and accessor, as a pointer under the query's
    /// security strategy would give it; a query without a token (the server's own work) leaves
    /// the group's rights alone.
    template <class G> G* _stamped(const CPrstUserClassPtr<G>& group) const {
        const CPrstSecuredObjectImpl& record = this->securedObject();
        if (!record.token().tableRights().empty())
            CSecurityStrategy<G>(record.token(), record.userAccessor(), G::queryTable())
                .apply(group.get());
        return group.get();
    }
    template <class R> void _requireWrite(const R& record, const char* method) const {
        if (!record.rights().allows(CAccessRights::Write))
            _fail<CSecurityException>(method,
                                      CMessage("Cannot change record %1 of class %2.")
                                          << record.oid() << R::prstClassName(),
                                      CMessage("Access denied."));
    }

    template <class R>
    static std::vector<CPrstUserClassPtr<R>> _select(CPrstDBSession* session,
                                                     const std::string& tag,
                                                     const CStringMap& arguments, int32_t count) {
        CPrstUserClassFactory<R> factory(session);
        auto list = factory.fastSelect(R::prstClassName(), tag, R::queryTable(),
                                       CPrstSimpleID(R::queryTable(), -1), arguments, nullptr,
                                       count, kPrstDBMode, 2);
        std::vector<CPrstUserClassPtr<R>> found;
        if (list != nullptr)
            for (R* record : *list)
                found.emplace_back(session, record);
        return found;
    }
    /// The value of a field of decimal digits (blanks around it allowed), else -1.
    static int64_t _unsignedDecimal(std::string field) {
        qel_text::trimLeft(field, ' ');
        qel_text::trimRight(field, ' ');
        if (field.empty() || field.size() > 10 ||
            field.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::stoll(field);
    }
};

} // namespace qel
