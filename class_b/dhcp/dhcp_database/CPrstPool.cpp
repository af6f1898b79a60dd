// class_b/dhcp/dhcp_database/CPrstPool.cpp
#include "class_b/dhcp/dhcp_database/CPrstPool.h"
#include "class_a/oodb_persistence/CPrstLink2ManyAttr.inl"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/PrstColumnCopy.h"
#include "class_a/oodb_persistence/PrstModes.h"

#include "class_a/exp_eval/CExpEval.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CIPrstObjectAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstCommitWork.h"
#include "class_a/oodb_persistence/CPrstNames.h"
#include "class_a/oodb_persistence/CPrstObjectPrototype.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/security/CAccessToken.h"
#include "class_a/standard/qel_text.h"
#include "class_b/dhcp/dhcp_base/CFSessionID.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_database/CDHCPRecordText.h"
#include "class_b/dhcp/dhcp_database/CLeaseRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPIPAddressRange.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPIPExcAddrRange.h"
#include "class_b/dhcp/dhcp_database/CPrstPoolChanges.h"

#include <cstdio>
#include <set>

namespace qel {

namespace {

// Keeps address pools with their range, exclusions, relays, options and lifetimes, and turns them
// to and from text. Relays and exclusions are records of their own, linked by the pool's key:
// until the pool is stored, their texts wait in pending members, and commit() links them once the
// key exists. Records that leave the pool gather in two lists, which commit() deletes from after
// writing the pool. Text runs through _set, which reads the range first, since later checks
// measure against it. The selects that take an access token add a domain filter.
constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// An expression is built with an evaluator, even when it has no text yet; it comes from the
// context's family provider.
qel::CExpression noExpression(CPrstDHCPContext* context) {
    return qel::CExpression(context->familyProvider()->expressionEvaluator().get());
}

// The key -1 stands for no stored row, in line with _stored(), which takes keys from 0 up as
// stored.
CPrstID linkID(const std::string& className, const std::string& table) {
    return CPrstID(className, 0, CPrstSimpleID(table, -1));
}

CPrstID rangeID() {
    return linkID(CPrstDHCPIPAddressRange::prstClassName(), CPrstDHCPIPAddressRange::rangeTable());
}

// Makes the range record of a new pool. A pool opened by its identity starts from rangeID()
// instead, so no spare range is created for it.
qel::CPrstIPAddressRange* newRange(CPrstDHCPContext* context) {
    return qel::CPrstUserClassFactory<qel::CPrstIPAddressRange>(context->prstContext().session())
        .createNew(CPrstDHCPIPAddressRange::prstClassName(), CPrstDHCPIPAddressRange::rangeTable(),
                   0, new CPrstDHCPIPAddressRange(&context->prstContext()));
}

// The items of a comma list; a comma inside quotes does not cut.
std::vector<std::string> items(std::string text) {
    // The text is a copy because token() takes each item off its front. Blank items are dropped:
    // "a, ,b" gives a and b, and an empty text gives an empty list, which the setters take as
    // removing all entries.
    std::vector<std::string> out;
    std::string item;
    while (!text.empty() && qel_text::token(text, ',', item, '"')) {
        qel_text::trimLeftAny(item, " \t");
        qel_text::trimRightAny(item, " \t");
        if (!item.empty())
            out.push_back(item);
    }
    return out;
}

} // namespace

// Sets up the columns for both public constructors. makeRange is a callable, so that only the
// constructor for a new pool creates a range record. The link tables follow from the pool's own
// table name, and the options store comes from the context, which must not be null.
template <class KEY, class MAKE_RANGE>
CPrstPool::CPrstPool(std::in_place_t, CPrstDHCPContext* context, const KEY& key,
                     const std::string& table, bool persistent, MAKE_RANGE makeRange)
    : CIPrstPool(context, key, table, persistent),
      _range("ADDR_RANGE", table, makeRange(), this, true),
      _options("OPTIONS", CDBFieldType::dbTypeCObject(), table,
               context->newOptionStore("pool-options"), this),
      _xrange("XRANGE", table, linkID(qel::CPrstNames::link2Many(), exclusionLinks(table)), this,
              exclusionLinks(table), ""),
      _relay("RELAY", table, linkID(qel::CPrstNames::link2OrderedMany(), relayLinks(table)), this,
             relayLinks(table), ""),
      _name("NAME", CDBFieldType::dbTypeString(), table, this),
      _weight("WEIGHT", CDBFieldType::dbTypeUInt32(), table, 0u, this),
      _description("DESCRIPTION", CDBFieldType::dbTypeString(), table, this),
      _enabled("ENABLED", CDBFieldType::dbTypeBool(), table, false, this),
      _deny("DENY", CDBFieldType::dbTypeExpr(), table, noExpression(context), this),
      _allow("ALLOW", CDBFieldType::dbTypeExpr(), table, noExpression(context), this),
      _policies("POLICIES", CDBFieldType::dbTypeString(), table, std::string(), this),
      _prefix("PREFIX", CDBFieldType::dbTypeIPAddress(), table, this),
      _prefixLen("PREFIX_LEN", CDBFieldType::dbTypeUInt32(), table, this),
      _prefLt("PREF_LT", CDBFieldType::dbTypeUInt32(), table, this),
      _validLt("VALID_LT", CDBFieldType::dbTypeUInt32(), table, this),
      _sessionId("SESSION_ID", CDBFieldType::dbTypeInt32(), table, -1, this) {}

CPrstPool::CPrstPool(CPrstDHCPContext* context, const std::string& className,
                     const std::string& table, bool persistent)
    : CPrstPool(std::in_place, context, className, table, persistent,
                [context] { return newRange(context); }) {
    // The range was just created along with the pool, so it is marked to be written with it; the
    // constructor from an identity has no new range to mark.
    _range.markForCommit();
    _range.setCascade(true);
    _ownLinks();
}

CPrstPool::CPrstPool(CPrstDHCPContext* context, const CPrstID& id, const std::string& table,
                     bool persistent)
    : CPrstPool(std::in_place, context, id, table, persistent, rangeID) {
    _range.setCascade(true);
    _ownLinks();
}

// The columns that a copy and copyFrom take alike; a copy also takes the range, the options,
// the links and what waits to be linked, copyFrom a clone of the options and the links' texts.
#define QEL_POOL_COLUMNS(X)                                                                        \
    X(_name) X(_weight) X(_description) X(_enabled) X(_deny) X(_allow) X(_policies) X(_prefix)     \
    X(_prefixLen) X(_prefLt) X(_validLt) X(_sessionId)

// The texts still waiting are copied, so a copy of an unstored pool links the same relays and
// exclusions when it is committed. The lists of records to delete are not: those stay the source's
// task.
CPrstPool::CPrstPool(const CPrstPool& other)
    : CIPrstPool(other), _range(other._range, this), _options(other._options, this),
      _xrange(other._xrange, this), _relay(other._relay, this)
          QEL_POOL_COLUMNS(QEL_PRST_COPY_COLUMN),
      _pendingExclusions(other._pendingExclusions), _pendingRelays(other._pendingRelays) {
    _range.setCascade(true);
    _ownLinks();
}

// Goes through copyFrom, which gives this pool its own relay and exclusion records instead of
// taking the source's links.
CPrstPool& CPrstPool::operator=(const CPrstPool& other) {
    if (&other != this)
        copyFrom(other);
    return *this;
}

CPrstPool::~CPrstPool() = default;

// For a table "pools" this gives "pools_exc_links". The name is built in one place, since the
// column needs it twice.
std::string CPrstPool::exclusionLinks(const std::string& poolTable) {
    return poolTable + "_exc_links";
}

void CPrstPool::registerRangePrototype(qel::CIPrstObjectAbstractFactory& registry) const {
    const std::string& name = CPrstDHCPIPAddressRange::prstClassName();
    // The first pool to come here supplies the prototype from its own range; later calls leave it
    // in place.
    if (registry.contains(name))
        return;
    const qel::CIPrstObjectPrototypePtr prototype(
        new qel::CPrstObjectPrototype<qel::CPrstIPAddressRange>(_range.pointer(), &registry));
    registry._insert(name, prototype);
    registry._keep(prototype);
}

// Shared by the constructors, so that links set up by any of them cascade alike.
void CPrstPool::_ownLinks() {
    _xrange.setCascade(true);
    _relay.setCascade(true);
}

// The relay addresses and exclusion ranges are the pool's own records: each one that leaves
// the pool is deleted with its link row, in the pool's commit.
void CPrstPool::remove() {
    // The records only move to the list here. They are deleted by _deleteGone() when the pool is
    // committed, so a removal without a commit leaves them stored.
    while (_xrange.size() > 0)
        _goneRanges.push_back(_xrange.pop_back(true));
    // Goes from the end, so the indexes of the remaining relays do not shift: three relays go as
    // 2, 1, 0. Counting n down to 0 and using n - 1 avoids an unsigned index below zero.
    for (auto n = static_cast<uint32_t>(_relay.size()); n > 0; --n)
        _goneRelays.push_back(_relay.remove(n - 1, true));
    CIPrstPool::remove();
}

void CPrstPool::_deleteGone() {
    // The lambda holds copies of both lists, taken before drop() empties them, and puts them back
    // when it runs, so the records are not forgotten.
    qel::CPrstCommitWork::note(static_cast<const qel::CPrstUserBase*>(this),
                               [this, ranges = _goneRanges, relays = _goneRelays] {
                                   _goneRanges = ranges;
                                   _goneRelays = relays;
                               });
    const auto drop = [](auto& gone) {
        for (auto& record : gone) {
            // A record that can no longer be loaded has nothing left to delete and is passed over.
            if (!record._tryLoad() || record.get() == nullptr)
                continue;
            // A record already marked as deleted is not removed twice, but it still needs the
            // commit below to carry that out.
            if (!record.get()->isDeleted())
                record.get()->remove();
            record.get()->commit(qel::kPrstArgument, qel::kPrstDBMode);
        }
        // Emptied so that the next commit does not go through the same records again.
        gone.clear();
    };
    drop(_goneRanges);
    drop(_goneRelays);
}

std::string CPrstPool::relayLinks(const std::string& poolTable) {
    return poolTable + "_relay_links";
}

// Tells whether there is a key to link to. A pool that is not persistent does not count as stored
// whatever its key, so its relays and exclusions stay as texts.
bool CPrstPool::_stored() const {
    return isPersistent() && id().simpleID().pk() >= 0;
}

void CPrstPool::_postConstruction(int32_t flag) {
    CIPrstPool::_postConstruction(flag);
    // Prototypes, and calls with flag 0, get no membership of their own.
    if (flag == 0 || isPrototypeInstance())
        return;
    // Added only if absent, so a membership that is already there is kept.
    securedObject().securedMemberships().addMembershipIfAbsent(qel::CDomainID::allDevices(),
                                                               qel::CDomainID::Device);
}

// Checks the name, commits the pool, links what was waiting with a second commit, then deletes the
// records that left the pool. A pool that is unchanged or deleted skips the name check.
void CPrstPool::commit(int32_t argument, int32_t mode) {
    if (isModified() && !isDeleted()) {
        // Two rows are enough: at most one is this pool's own, so a second must belong to another
        // pool. No access token is used, so the name is compared with pools of all domains.
        ObjectListPtr same = selectByName(name(), qel::kPrstDBMode, 2);
        bool taken = false;
        for (CIPrstPool* other : *same) {
            // The pool's own row has the same oid and does not count, so a stored pool can be
            // committed under its old name.
            taken = taken || other->oid() != oid();
            delete other;
        }
        // Thrown after the loop, when the selected objects have been deleted, and before anything
        // is written.
        if (taken)
            QEL_THROW(qel::CException, "CPrstPool::commit",
                      CMessage("Cannot commit record %1 of class %2.") << oid() << userClassName(),
                      CMessage("A pool named '%1' exists already.") << name());
    }
    // Readers that keep the pools' ranges read them again, before the write and after it.
    struct Noted {
        Noted() { CPrstPoolChanges::note(); }
        // A destructor also runs when the commit throws. As noted is declared before work, it is
        // destroyed after it, so the second note comes when the work has ended.
        ~Noted() { CPrstPoolChanges::note(); }
    } noted;
    // The pool's first commit gives it the key its relays and exclusions link to: both
    // commits are one transaction.
    qel::CPrstCommitWork work(isPersistent() ? parentSession() : nullptr, tableName());
    // Takes the waiting texts before _linkPending() resets them; when run, the lambda restores
    // them, so a later commit can link them again.
    qel::CPrstCommitWork::note(static_cast<const qel::CPrstUserBase*>(this),
                               [this, exclusions = _pendingExclusions, relays = _pendingRelays] {
                                   _pendingExclusions = exclusions;
                                   _pendingRelays = relays;
                               });
    // For a new pool this is the step that provides the key that _stored() tests and setRelay()
    // writes into each relay.
    CIPrstPool::commit(argument, mode);
    if (_pendingExclusions || _pendingRelays) {
        _linkPending();
        // The links were added after the first commit, so the pool is committed again to write
        // them.
        CIPrstPool::commit(argument, mode);
    }
    // Comes after the pool's commit, so the pool has let go of the records before they are
    // deleted.
    _deleteGone();
    // Reached only when each step above went through; a throw leaves the work not marked as done.
    work.done();
}

// Does nothing for a pool without a key, so the texts go on waiting.
void CPrstPool::_linkPending() {
    if (!_stored())
        return;
    if (_pendingExclusions) {
        // A copy, because reset() destroys the string that is applied next. Once reset, the
        // getters read the links and no longer the text.
        const std::string text = *_pendingExclusions;
        _pendingExclusions.reset();
        _applyExclusions(text);
    }
    if (_pendingRelays) {
        const std::string text = *_pendingRelays;
        _pendingRelays.reset();
        _applyRelays(text);
    }
}

// The name alone identifies a pool here, which fits commit() refusing a second pool of the same
// name.
qel::CGeneralPtr<qel::CQuerySpec> CPrstPool::querySpec() const {
    qel::CGeneralPtr<qel::CQuerySpec> spec(new qel::CQuerySpec(130));
    spec.get()->add("NAME", name());
    return spec;
}

std::string CPrstPool::sqlColumn(const std::string& key) const {
    if (key == "rangestart")
        return "IR.START_IP";
    if (key == "rangestop")
        return "IR.STOP_IP";
    if (key == "xrangestart")
        return "ER.START_IP";
    if (key == "xrangestop")
        return "ER.STOP_IP";
    if (key == "giaddr" || key == "relay")
        return "I.ADDR";
    return "T." + key;
}

qel::CPrstIPAddressRange& CPrstPool::addressRange() {
    // Two steps: operator-> yields a pointer to the stored reference, and following that reference
    // gives the range itself.
    return *(*_range.operator->());
}

// The cast is there because the column's operator-> is not const; the caller still gets a const
// range.
const qel::CPrstIPAddressRange& CPrstPool::addressRange() const {
    return *(*const_cast<Range&>(_range).operator->());
}

// Hands the text to the range as it is. The checks of family, order and scope belong to
// _preDeserialize and are not made here.
void CPrstPool::setAddressRange(const std::string& text) {
    addressRange().string(text);
}

void CPrstPool::setExclusionRanges(const std::string& text) {
    // The ranges are checked now, whether they link now or when the pool is first stored.
    for (const std::string& item : items(text))
        CPrstDHCPIPExcAddrRange(context(), false).string(item);
    // Without a key there is nothing to link to yet. A later call replaces the waiting text, so
    // the last one set is linked.
    if (!_stored()) {
        _pendingExclusions = text;
        return;
    }
    _applyExclusions(text);
}

void CPrstPool::_applyExclusions(const std::string& text) {
    // The new text replaces the whole set, so the ranges now linked leave first and wait for
    // deletion in the next commit. An empty text thus clears the exclusions.
    while (_xrange.size() > 0)
        _goneRanges.push_back(_xrange.pop_back(true));
    qel::CPrstDBSession* session = dbSession();
    for (const std::string& item : items(text)) {
        // Each item becomes a record of its own, filled from the text before it is linked.
        qel::CPrstIPAddressRange* range =
            qel::CPrstUserClassFactory<qel::CPrstIPAddressRange>(session).createNew(
                CPrstDHCPIPExcAddrRange::prstClassName(), CPrstDHCPIPExcAddrRange::rangeTable(), 0,
                new CPrstDHCPIPExcAddrRange(context()));
        range->string(item);
        _xrange.push_back(range);
    }
}

// Appends to the list without clearing it and gives linked records only; ranges still waiting show
// up in exclusionRangesText().
void CPrstPool::exclusionRanges(RangeList& out) {
    for (int32_t i = 0; i < static_cast<int32_t>(_xrange.size()); ++i)
        out.push_back(_xrange[i]);
}

std::string CPrstPool::exclusionRangesText() {
    // Waiting ranges are parsed and written again, so the text has the same first-last form before
    // and after the pool is stored, whatever spelling was set.
    if (_pendingExclusions) {
        std::string text;
        for (const std::string& item : items(*_pendingExclusions)) {
            CPrstDHCPIPExcAddrRange range(context(), false);
            range.string(item);
            text +=
                (text.empty() ? "" : ",") + range.first().string() + "-" + range.last().string();
        }
        return text;
    }
    std::string text;
    for (int32_t i = 0; i < static_cast<int32_t>(_xrange.size()); ++i) {
        const RangePtr range = _xrange[i];
        text += (text.empty() ? "" : ",") + range->first().string() + "-" + range->last().string();
    }
    return text;
}

void CPrstPool::setRelays(const std::string& text) {
    // Built only to have each item parsed before the relays now set are touched.
    for (const std::string& item : items(text))
        (void)CIPAddress(item);
    if (!_stored()) {
        _pendingRelays = text;
        return;
    }
    _applyRelays(text);
}

void CPrstPool::_applyRelays(const std::string& text) {
    // Removes from the end, as in remove(), so that the remaining indexes stay valid.
    for (auto n = static_cast<uint32_t>(_relay.size()); n > 0; --n)
        _goneRelays.push_back(_relay.remove(n - 1, true));
    // The list is empty by now, so index equals its size each time and setRelay() appends in the
    // order of the text.
    uint32_t index = 0;
    for (const std::string& item : items(text))
        setRelay(index++, CIPAddress(item));
}

// Replaces the relay at the index or, when the index equals the number of relays, adds one: with
// two relays, 1 replaces the second and 2 adds a third. The pool has to be stored, since its key
// goes into the record.
void CPrstPool::setRelay(uint32_t index, const CIPAddress& address) {
    auto* record = new qel::CPrstIPAddress(context(), address, true);
    qel::CPrstIPAddress* made = qel::CPrstUserClassFactory<qel::CPrstIPAddress>(dbSession())
                                    .createNew(qel::CPrstIPAddress::prstClassName(),
                                               qel::CPrstIPAddress::addressTable(), 0, record);
    // The record carries the pool's key and table, which is why relays set on a new pool wait for
    // its first commit.
    made->setSrcPk(id().simpleID().pk());
    made->setSrcTable(tableName());
    // The old record is queued for deletion and taken out first, so that the insert does not push
    // it one place further.
    if (index < _relay.size())
        _goneRelays.push_back(_relay.remove(index, true));
    _relay.insert(index, made);
}

// Gives linked records only and appends to the list; relays still waiting are seen through
// relaysText(), relay() and hasRelay().
void CPrstPool::relays(AddressList& out) {
    for (uint32_t i = 0; i < _relay.size(); ++i)
        out.push_back(_relay[i]);
}

// Each waiting item is parsed and written again, so an address reads the same here before and
// after it is linked.
std::string CPrstPool::relaysText() {
    std::string text;
    if (_pendingRelays) {
        for (const std::string& item : items(*_pendingRelays))
            text += (text.empty() ? "" : ",") + CIPAddress(item).string();
        return text;
    }
    for (uint32_t i = 0; i < _relay.size(); ++i)
        text += (text.empty() ? "" : ",") + _relay[i]->address().string();
    return text;
}

// Waiting relays take precedence over linked ones. The index has to be below the number of relays;
// hasRelay() and relaysText() need no index.
CIPAddress CPrstPool::relay(uint32_t index) {
    if (_pendingRelays) {
        const std::vector<std::string> list = items(*_pendingRelays);
        if (index < list.size())
            return CIPAddress(list[index]);
    }
    return _relay[index]->address();
}

bool CPrstPool::hasRelay(const CIPAddress& address) {
    if (_pendingRelays) {
        for (const std::string& item : items(*_pendingRelays))
            if (CIPAddress(item) == address)
                return true;
        // A waiting text stands for the whole new list, so the links are not searched as well.
        return false;
    }
    for (uint32_t i = 0; i < _relay.size(); ++i)
        if (_relay[i]->address() == address)
            return true;
    return false;
}

void CPrstPool::setDeny(const std::string& text) {
    // The text is assigned to the expression in the column instead of a new expression being set,
    // because the one there was built with the context's evaluator.
    qel::CExpression& expression = _deny.modify();
    expression = text;
}

void CPrstPool::setAllow(const std::string& text) {
    qel::CExpression& expression = _allow.modify();
    expression = text;
}

// Set the valid lifetime first, since this is measured against it. With 3600 valid, 1800 is kept,
// while 0 and 7200 both become 1800. With 1 valid, half would be 0, so it becomes 1. An infinite
// value is kept when the valid lifetime is infinite too, as it is not greater.
void CPrstPool::setPreferredLifetime(uint32_t seconds) {
    const uint32_t valid = _validLt.value();
    if (seconds == 0 || seconds > valid) {
        seconds = valid / 2;
        if (seconds == 0)
            seconds = valid;
    }
    _prefLt.value(seconds);
}

// A stored 0 means not set and reads as half the valid lifetime: 3601 gives 1800. A valid lifetime
// of 1 or 0 is returned itself.
uint32_t CPrstPool::preferredLifetime() const {
    if (_prefLt.value() != 0)
        return _prefLt.value();
    const uint32_t valid = _validLt.value();
    return valid > 1 ? valid / 2 : valid;
}

// Takes values, not records: the pool ends up with its own options, relays, exclusions and range,
// so a change to one pool does not reach the other.
void CPrstPool::copyFrom(const CPrstPool& other) {
    qel::CFirstClassObject<CIPrstPool>::operator=(other);
    securedObject().setMemberships(other.securedObject().securedMemberships());
    const COptionPtr& store = other._options.value();
    // Cloned, so that the two pools do not share one store. If the source has none, the pool keeps
    // what it has.
    if (store.isValid())
        _options.value(store.get()->clone(store.get()->context(), nullptr));
    QEL_POOL_COLUMNS(QEL_PRST_ASSIGN_COLUMN)
    auto& source = const_cast<CPrstPool&>(other);
    // Going through the text makes new records for this pool, or leaves the text waiting if it is
    // not stored yet. It also covers ranges still waiting in the source.
    setExclusionRanges(source.exclusionRangesText());
    setRelays(source.relaysText());
    // Only the two ends are copied into the range this pool already has, so its range record stays
    // the same.
    addressRange().first(other.addressRange().first());
    addressRange().last(other.addressRange().last());
}

#undef QEL_POOL_COLUMNS

void CPrstPool::_refuse(const char* method, const CMessage& reason) const {
    QEL_THROW(CException, method, CMessage("Cannot set pool record from text."), reason);
}

void CPrstPool::string(const std::string& text) {
    _set(CStringMap(text, "\n"));
}

// Reads and checks the address range before _set looks at anything that depends on it. The range
// is filled before it is checked, so a refusal leaves the new ends in it.
void CPrstPool::_preDeserialize(const CStringMap& map) {
    for (const char* key : {"rangestart", "rangestop"})
        if (!map.exists(key))
            _refuse("CPrstPool::_preDeserialize", CMessage("Missing '%1' key.") << key);
    qel::CPrstIPAddressRange& range = addressRange();
    range.first(CIPAddress(map.get("rangestart")));
    range.last(CIPAddress(map.get("rangestop")));
    // The default address of the context decides which family the pool has to be of.
    const int32_t family = dhcpContext()->defaultAddress().family();
    if (range.first().family() != family)
        _refuse("CPrstPool::_set", CMessage("Incorrect ip address type for key 'rangestart'."));
    if (range.last().family() != family)
        _refuse("CPrstPool::_set", CMessage("Incorrect ip address type for key 'rangestop'."));
    // Equal ends are accepted and make a range of one address.
    if (range.first() > range.last())
        _refuse("CPrstPool::_set",
                CMessage("Values for keys 'rangestart' and 'rangestop' are reversed."));
    // The scope checks that follow apply to IPv6 only, so an IPv4 range is done here.
    if (family != CIPAddress::IPV6)
        return;
    for (const auto& [key, address] :
         {std::pair<const char*, CIPAddress>{"rangestart", range.first()},
          {"rangestop", range.last()}}) {
        if (address.scope() == CIPAddress::NODE_LOCAL)
            _refuse("CPrstPool::_set", CMessage("Key '%1' specifies a node-local address.") << key);
        if (address.scope() == CIPAddress::LINK_LOCAL)
            _refuse("CPrstPool::_set", CMessage("Key '%1' specifies a link-local address.") << key);
    }
}

// The order matters: the range comes before the exclusions, the valid lifetime before the
// preferred one and the prefix before the network check. Values are set along the way, so a
// refusal leaves the earlier ones changed.
void CPrstPool::_set(const CStringMap& map) {
    if (map.exists("oid"))
        setOID(map.strictLong("oid"));
    _preDeserialize(map);
    if (map.exists("mod_time")) {
        qel::CTimeT time(0);
        if (!time.parseDateUTC(map.get("mod_time")))
            _refuse("CPrstPool::_set", CMessage("Invalid date '%1' for key 'mod_time'.")
                                           << map.get("mod_time"));
        setModTime(time);
    }
    if (!map.exists("name"))
        _refuse("CPrstPool::_set", CMessage("Missing 'name' key."));
    setName(map.get("name"));
    // If both keys are present, "giaddr" wins. string() writes "relay".
    const char* relayKey = map.exists("giaddr") ? "giaddr" : "relay";
    if (!map.exists(relayKey))
        _refuse("CPrstPool::_set", CMessage("Missing 'relay' key."));
    const std::vector<std::string> relayItems = items(map.get(relayKey));
    const int32_t family = dhcpContext()->defaultAddress().family();
    // Every relay, not only the first, is of the pool's family.
    for (const std::string& item : relayItems)
        if (CIPAddress(item).family() != family)
            _refuse("CPrstPool::_set", CMessage("Incorrect ip address type for key 'relay'."));
    setRelays(map.get(relayKey));
    // A text without the key gives an enabled pool, while a pool just constructed starts disabled.
    setEnabled(map.getBoolOr("enabled", true));
    setDescription(map.getOr("description", std::string()));
    setWeight(map.strictULongOr("weight", 0));
    const std::string exclusions = map.getOr("xrange", std::string());
    // The ranges are checked in temporary, non-persistent objects before any is set. In a pool
    // from 10 to 50, an exclusion from 20 to 30 passes, and one from 45 to 60 is refused.
    for (const std::string& item : items(exclusions)) {
        CPrstDHCPIPExcAddrRange range(context(), false);
        range.string(item);
        // An exclusion of another family or outside the pool's range excludes nothing.
        if (range.first().family() != family || range.last().family() != family ||
            range.first() < addressRange().first() || range.last() > addressRange().last() ||
            range.first() > range.last())
            _refuse("CPrstPool::_set",
                    CMessage("Exclusion range '%1' is not within the pool's range.") << item);
    }
    setExclusionRanges(exclusions);
    setAllow(map.getOr("allow", std::string()));
    setDeny(map.getOr("deny", std::string()));
    setPolicies(map.getOr("policies", std::string()));
    CDHCPRecordText::readDomains(*this, map, true);
    CLeaseRecordText::readOptions(dhcpContext(), map, options());
    const std::string valid = map.getOr("valid_lt", "0");
    // The word "infinite" is tested first, as it is not a number. A missing key reads as 0 and is
    // refused below, so the key is in effect required.
    const uint32_t validLt = valid == "infinite" ? kInfinite : map.strictULongOr("valid_lt", 0);
    if (validLt == 0)
        _refuse("CPrstPool::_set", CMessage("Invalid or missing 'valid_lt' key."));
    setValidLifetime(validLt);
    const std::string preferred = map.getOr("pref_lt", "0");
    // Read even when the valid lifetime makes it infinite, so that junk is refused alike.
    const uint32_t preferredLt =
        preferred == "infinite" ? kInfinite : map.strictULongOr("pref_lt", 0);
    // Follows setValidLifetime, which it is measured against. A preferred "infinite" with 3600
    // valid ends up as 1800; with an infinite valid lifetime, the preferred one becomes infinite
    // whatever the text says.
    setPreferredLifetime(validLt == kInfinite ? kInfinite : preferredLt);
    setSessionId(map.strictLongOr("session_id", 0));
    // Has to come before prefixLen() is read for the check below.
    _setPrefixData(map);
    const uint32_t bits = prefixLen();
    // Cuts both ends to the prefix length and compares what is left: with 24 bits, two IPv4 ends
    // that differ only in the last byte pass, and a difference in the third byte is refused.
    if (addressRange().first().createPrefix(bits) != addressRange().last().createPrefix(bits))
        _refuse("CPrstPool::_set",
                CMessage("Values for keys 'rangestart' and 'rangestop' are not on the same "
                         "network."));
    // Runs last, when the checks above have passed and the common values are in place.
    _postSet(map);
}

namespace {

// The counterpart of how _set reads lifetimes, so an infinite one survives writing and reading as
// a word.
std::string lifetime(uint32_t seconds) {
    return seconds == kInfinite ? "infinite" : std::to_string(seconds);
}

} // namespace

std::string CPrstPool::string() const {
    // The getters for relay and exclusion texts are not const, though they leave the pool's values
    // alone.
    auto* self = const_cast<CPrstPool*>(this);
    CStringMap map(false);
    writeKeys(map);
    map.set("enabled", enabled() ? "true" : "false");
    map.set("name", name());
    map.set("allow", allow().text());
    map.set("deny", deny().text());
    map.set("policies", policies());
    map.set("mod_time", modTime().dateUTC());
    const qel::CPrstIPAddressRange& range = addressRange();
    map.set("rangestart", range.first().string());
    map.set("rangestop", range.last().string());
    map.set("description", description());
    // Relays and exclusions still waiting are written too, so a pool not yet stored gives its full
    // text.
    map.set("relay", self->relaysText());
    map.set("xrange", self->exclusionRangesText());
    map.setULong("weight", weight());
    map.set("domains", securedObject().string());
    map.set("prefix", prefix().string());
    map.setULong("prefix_len", prefixLen());
    map.setLong("session_id", sessionId());
    map.setLong("oid", oid());
    map.set("valid_lt", lifetime(validLifetime()));
    // Uses the getter, so a stored 0 is written as the half of the valid lifetime that it stands
    // for.
    map.set("pref_lt", lifetime(preferredLifetime()));
    char size[32];
    // Both ends count, hence the 1: a range with equal ends has size 1. A double holds IPv6 sizes
    // only approximately, and 17 digits are enough to read the same double back: 2 to the power of
    // 64 is written as 1.8446744073709552e+19, which fits the buffer.
    std::snprintf(size, sizeof size, "%.17g", (range.last() - range.first()).toDouble() + 1);
    map.set("rangesize", size);
    const std::string lines = CLeaseRecordText::writeOptions(dhcpContext(), map, options());
    // string(text) cuts at line breaks, so a value holding one would come back as two entries.
    CLeaseRecordText::checkLineBreaks(map, "CPrstPool::string",
                                      "Cannot write a pool record as text.");
    return map.string() + lines;
}

// Adds the token's domain arguments, so it has to be called on the same map before the select
// runs.
void CPrstPool::_domainFilter(const qel::CAccessToken& token, CStringMap& args) const {
    CLeaseRecordText::domainFilter(token, id().simpleID().prototype(), args);
}

CPrstPool::ObjectListPtr CPrstPool::selectByRelay(const qel::CAccessToken& token,
                                                  const CIPAddress& relay, int32_t mode,
                                                  int32_t batch) {
    CStringMap args(false);
    // The address goes in as fat_string(), not in the string() form used for the pool's text;
    // selectByPrefix does the same.
    args.set("ADDR", relay.fat_string());
    _domainFilter(token, args);
    // The statement's name comes from a method, while the other selects name theirs directly.
    return fastSelect(_relayStatement(), args, qel::kPrstInstanceMode, mode, batch);
}

CPrstPool::ObjectListPtr CPrstPool::selectByPrefix(const qel::CAccessToken& token,
                                                   const CIPAddress& prefix, int32_t mode,
                                                   int32_t batch) {
    CStringMap args(false);
    args.set("PREFIX", prefix.fat_string());
    _domainFilter(token, args);
    return fastSelect("pool.dom_prefix", args, qel::kPrstInstanceMode, mode, batch);
}

// Takes no token and adds no domain filter, which commit() relies on to find a name in use
// anywhere. For a look-up on behalf of a token, use selectByNameInDomains.
CPrstPool::ObjectListPtr CPrstPool::selectByName(const std::string& name, int32_t mode,
                                                 int32_t batch) {
    CStringMap args(false);
    args.set("NAME", name);
    return fastSelect("dhcp.name", args, qel::kPrstInstanceMode, mode, batch);
}

CPrstPool::ObjectListPtr CPrstPool::selectAll(const qel::CAccessToken& token, int32_t mode,
                                              int32_t batch) {
    CStringMap args(false);
    _domainFilter(token, args);
    return fastSelect("pool.dom", args, qel::kPrstInstanceMode, mode, batch);
}

// The filter applies here too, so knowing an oid is not enough to get a pool outside the token's
// domains.
CPrstPool::ObjectListPtr CPrstPool::selectByOid(const qel::CAccessToken& token, int32_t oid,
                                                int32_t mode, int32_t batch) {
    CStringMap args(false);
    args.setLong("OID", oid);
    _domainFilter(token, args);
    return fastSelect("pool.dom_oid", args, qel::kPrstInstanceMode, mode, batch);
}

CPrstPool::ObjectListPtr CPrstPool::selectByNameInDomains(const qel::CAccessToken& token,
                                                          const std::string& name, int32_t mode,
                                                          int32_t batch) {
    CStringMap args(false);
    args.set("NAME", name);
    _domainFilter(token, args);
    return fastSelect("pool.dom_name", args, qel::kPrstInstanceMode, mode, batch);
}

// Searches by the number of the session only, without a token or domain filter.
CPrstPool::ObjectListPtr CPrstPool::selectBySessionId(const CFSessionID& session, int32_t mode,
                                                      int32_t batch) {
    CStringMap args(false);
    args.setLong("SESSION_ID", session.number());
    return fastSelect("pool.session_id", args, qel::kPrstInstanceMode, mode, batch);
}

// Generates the link columns' code for both record types here, where the .inl with the template
// bodies is included.
template class CPrstLink2ManyAttr<CIPrstPool, CPrstIPAddressRange>;
template class CPrstLink2ManyAttr<CIPrstPool, CPrstIPAddress>;

} // namespace qel
