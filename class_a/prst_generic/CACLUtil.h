// class_a/prst_generic/CACLUtil.h
#pragma once
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstPrototypeFinder.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstAccessControl.h"
#include "class_a/prst_generic/CPrstBatch.h"
#include "class_a/prst_generic/CPrstUnitOfWork.h"
#include "class_a/security/CSecurityException.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/qel_text.h"

#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qel {

/// The access-control list of one account: the entries (ENTRY, a concrete class over
/// ACL<ACC,DOM>) that grant the account its domain-side records (DOM). Lists are read to the
/// end, however many entries there are. A new list is resolved whole first (every item names
/// an existing record) and then replaces the old entries in one transaction, so a bad item or
/// a failure changes nothing. Built on the stack for one operation on the account's thread.
template <template <class, class> class ACL, class ENTRY, class ACC, class DOM> class CACLUtil {
public:
    using Entry = ACL<ACC, DOM>;
    using Sides = typename Entry::Sides;
    using DomainPtr = typename Entry::DomainPtr;
    using AccountPtr = typename Entry::AccountPtr;
    using Targets = std::vector<DomainPtr>;
    static constexpr int32_t batchSize = 50;

    explicit CACLUtil(ACC& account)
        : _account(account), _entryFinder(account.dbSession()->abstractFactory()) {}
    virtual ~CACLUtil() = default;

    /// Every entry of the account, in the order the statement gives them.
    CPrstBatch<Entry> entries() const {
        CPrstBatch<Entry> all;
        Entry* probe = _entryFinder.prototype();
        auto list = probe->selectByAccessID(_account.accessID(), kPrstDBMode, batchSize);
        std::unique_ptr<std::deque<Entry*>> gathered = std::make_unique<std::deque<Entry*>>();
        while (list != nullptr && !list->empty()) {
            for (Entry* e : *list)
                gathered->push_back(e);
            list = probe->fastSelectNext(batchSize);
        }
        all.take(std::move(gathered));
        return all;
    }
    /// The entries' targets by name (by number in the context's id mode), joined by ",".
    std::string aclText() const {
        const CPrstBatch<Entry> all = entries();
        std::string text;
        bool first = true;
        for (const auto& e : all) {
            text += first ? "" : ",";
            first = false;
            if (_flag()) {
                text += std::to_string(e->domainID().id());
                continue;
            }
            text += Sides::nameOf(*_targetOf(*e).get());
        }
        return text;
    }
    /// The records that the items of a list text name; nothing is changed. An item that names
    /// none throws.
    Targets resolve(const std::string& text) const {
        Targets targets;
        std::string rest = text;
        std::string item;
        while (qel_text::token(rest, ',', item)) {
            qel_text::trimLeft(item, ' ');
            qel_text::trimRight(item, ' ');
            targets.push_back(_target(item));
        }
        return targets;
    }
    /// Replaces the entries by one per target, in order, in one transaction. The account must
    /// be stored.
    void replace(const Targets& targets) {
        _requireWrite();
        CPrstUnitOfWork work(_account.dbSession(), Sides::entryTable());
        CPrstBatch<Entry> old = entries();
        for (const auto& e : old) {
            e->remove();
            e->commit(kPrstArgument, kPrstDBMode);
        }
        const AccountPtr self = Sides::accountByID(*_entryFinder.prototype(), _account.oid());
        for (const DomainPtr& target : targets) {
            std::unique_ptr<Entry> made(_entryFinder.prototype()->createNew(nullptr));
            made->setDomain(target);
            made->setAccount(self);
            made->commit(kPrstArgument, kPrstDBMode);
        }
        work.done();
    }
    void setACLs(const std::string& text) { replace(resolve(text)); }

    /// An access list resolved ahead of the account's commit: the records' object ids and the
    /// list's text.
    struct Staged {
        std::vector<int32_t> oids;
        std::string text;
    };
    /// Resolves the value of an "acl" (the whole list), "acl+" or "acl-" key (added to or taken
    /// from the current list text); nothing is changed.
    Staged stage(const std::string& key, const std::string& value,
                 const std::string& current) const {
        std::string text = value;
        if (key != "acl") {
            std::set<std::string> items = _items(current);
            for (const std::string& item : _items(value))
                if (key == "acl+")
                    items.insert(item);
                else
                    items.erase(item);
            text = _joined(items);
        }
        Staged staged;
        for (const DomainPtr& target : resolve(text)) {
            staged.oids.push_back(target.get()->oid());
            staged.text += (staged.oids.size() == 1 ? "" : ",") +
                           (_flag() ? std::to_string(target.get()->oid())
                                    : Sides::nameOf(*target.get()));
        }
        return staged;
    }
    /// Replaces the entries by those of a staged list (the account stored by now).
    void replaceByIDs(const std::vector<int32_t>& oids) {
        Targets targets;
        for (const int32_t oid : oids) {
            int32_t matches = 0;
            targets.push_back(Sides::domainByID(*_entryFinder.prototype(), oid, matches));
        }
        replace(targets);
    }
    /// The current items and those of the text, each once, in byte order.
    void addACLs(const std::string& text) {
        std::set<std::string> items = _items(aclText());
        for (const std::string& item : _items(text))
            items.insert(item);
        setACLs(_joined(items));
    }
    /// The current items without those of the text (compared exactly).
    void removeACLs(const std::string& text) {
        std::set<std::string> items = _items(aclText());
        for (const std::string& item : _items(text))
            items.erase(item);
        setACLs(_joined(items));
    }
    /// Removes every entry of the account in one transaction.
    void removeAll() { replace(Targets()); }
    /// Appends each entry's DOMAIN_ID.
    void aclDomainIDs(std::list<CDomainID>& ids) const {
        for (const auto& e : entries())
            ids.push_back(e->domainID());
    }

    static std::set<std::string> _items(const std::string& text) {
        std::set<std::string> items;
        std::string rest = text;
        std::string item;
        while (qel_text::token(rest, ',', item))
            items.insert(item);
        return items;
    }
    static std::string _joined(const std::set<std::string>& items) {
        std::string text;
        for (const std::string& item : items)
            text += (text.empty() ? "" : ",") + item;
        return text;
    }

    /// The record an entry grants, selected by the id the entry stores.
    DomainPtr _targetOf(const Entry& entry) const {
        int32_t matches = 0;
        DomainPtr found = Sides::domainByID(entry, entry.domainID().id(), matches);
        if (found.get() == nullptr)
            QEL_THROW(CException, "COIDTranslator<SRC,DEST>::_toName",
                      CMessage("Cannot convert oid %1 to a name.") << entry.domainID().id(),
                      CMessage("No such record of type '%1'.") << Sides::domainTypeName());
        return found;
    }

private:
    bool _flag() const { return _account.context() != nullptr && _account.context()->flag(); }
    void _requireWrite() const {
        if (!_account.rights().allows(CAccessRights::Write))
            throwException<CSecurityException>(
                QEL_SITE, typeName<decltype(this)>(), "CPrstAccount::_setACLs",
                CMessage("Cannot commit record %1 of class %2.")
                    << _account.oid() << _account.userClassName(),
                CMessage("Access denied."), CException::Error, this);
    }
    void _fail(const char* reason, const std::string& item) const {
        QEL_THROW(CException, "CPrstAccount::_setACLs",
                  CMessage("Cannot set account record from text."),
                  CMessage(reason) << item);
    }
    // The record of one item: in the id mode a number; otherwise a name, or an unsigned
    // number when no record has that name.
    DomainPtr _target(const std::string& item) const {
        const CNumberConversion number(item, 10);
        const bool valid = number.isValid() && !item.empty();
        Entry& probe = *_entryFinder.prototype();
        int32_t matches = 0;
        if (_flag() || (valid && !number.isSigned())) {
            if (!valid)
                _fail("Value '%1' is not a numeric domain id.", item);
            DomainPtr found = number.value() <= 0x7FFFFFFFull
                                  ? Sides::domainByID(probe, static_cast<int32_t>(number.value()),
                                                      matches)
                                  : DomainPtr();
            if (found.get() == nullptr)
                _fail("Value '%1' is not a valid domain ID.", item);
            return found;
        }
        const std::optional<int32_t> oid = Sides::oidByName(probe, item);
        DomainPtr found = oid.has_value() ? Sides::domainByID(probe, *oid, matches) : DomainPtr();
        if (found.get() == nullptr)
            _fail("Value '%1' is not a valid domain name.", item);
        return found;
    }

    ACC& _account;
    CPrstPrototypeFinder<ENTRY> _entryFinder;
};

} // namespace qel
