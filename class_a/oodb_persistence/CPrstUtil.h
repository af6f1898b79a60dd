// class_a/oodb_persistence/CPrstUtil.h
#pragma once
#include "class_a/oodb_persistence/CPrstCommitWork.h"
#include "class_a/oodb_persistence/CPrstNames.h"
#include "class_a/oodb_persistence/CPrstSelectArgs.h"
#include "class_a/oodb_persistence/CPrstUserBase.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/oodb_persistence/PrstModes.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qel {

/// The row pointer of a link cache entry, for sequences and maps alike.
template <class P> P& prstRowOf(P& entry) {
    return entry;
}
template <class K, class P> P& prstRowOf(std::pair<const K, P>& entry) {
    return entry.second;
}

/// The work a link attribute does on its rows of class LINK: selecting them (by statement tag,
/// or by the attribute's where text when it has an extra condition), handing new rows to the
/// row factory, releasing a row from the collection, and committing, refreshing, rolling back,
/// resetting and describing every row of a cache. A cache is a sequence of row pointers or a
/// map onto them. Bound to its attribute, whose owner's session its factory uses. One thread.
template <class SRC, class REF, class LINK, class ATTR> class CPrstUtil {
public:
    using Factory = CPrstUserClassFactory<LINK>;
    using RowPtr = CPrstUserClassPtr<LINK>;
    using ElementPtr = CPrstUserClassPtr<REF>;
    static constexpr int32_t batchSize = 50;

    explicit CPrstUtil(ATTR* attribute)
        : _attribute(attribute),
          _factory(std::make_unique<Factory>(attribute->owner()->dbSession())) {}
    CPrstUtil(const CPrstUtil&) = delete;
    CPrstUtil& operator=(const CPrstUtil&) = delete;
    virtual ~CPrstUtil() = default;

    /// After the owner's records were written: every cached row, in cache order.
    template <class C> void commitLinks(C& cache, int32_t a, int32_t b) {
        for (auto& entry : cache) {
            RowPtr& row = prstRowOf(entry);
            row->setCascade(_attribute->cascade());
            row->commit(a, b);
        }
    }
    /// Before the owner's records are written: every removed row is committed (deleted). A row
    /// leaves the queue only once its deletion is written, so a failure keeps the rest queued.
    template <class Q> void commitRemoved(Q& removed, int32_t a, int32_t b) {
        while (!removed.empty()) {
            RowPtr& row = removed.front();
            row->setCascade(_attribute->cascade());
            row->commit(a, b);
            // A commit that fails later keeps the row's deletion for the next one.
            CPrstCommitWork::note(static_cast<const CPrstUserBase*>(_attribute->owner()),
                                  [&removed, row = RowPtr(row)] { removed.push_front(row); });
            removed.pop_front();
        }
    }
    template <class C> void refreshLinks(C& cache, int32_t a, int32_t b) {
        if (_attribute->owner()->isInternal())
            return;
        for (auto& entry : cache) {
            RowPtr& row = prstRowOf(entry);
            row->setCascade(_attribute->cascade());
            row->refresh(a, b);
        }
    }
    template <class C> void rollbackLinks(C& cache, int32_t a, int32_t b) {
        if (_attribute->owner()->isInternal())
            return;
        for (auto& entry : cache) {
            RowPtr& row = prstRowOf(entry);
            row->setCascade(_attribute->cascade());
            row->rollback(a, b);
        }
    }
    /// The rows' records lose their marks; both containers are emptied, nothing is written.
    template <class C, class Q> void reset(C& cache, Q& removed) {
        for (auto& entry : cache)
            _resetRow(prstRowOf(entry));
        cache.clear();
        for (RowPtr& row : removed)
            _resetRow(row);
        removed.clear();
    }
    template <class C> std::string describeLinks(C& cache) const {
        std::string text;
        for (auto& entry : cache) {
            RowPtr& row = prstRowOf(entry);
            text += CPrstNames::indent() + row->describe() + "\n";
            text += CPrstNames::indent() + row->describeAttributes() + "\n";
        }
        return text;
    }

    /// Every row of the collection, in the order the database returns them, each already held
    /// by a row pointer on the owner's session.
    std::vector<RowPtr> selectLinks() {
        const CPrstID& linkID = _attribute->linkID();
        const std::string& className = linkID.name();
        const CPrstSimpleID& simpleID = linkID.simpleID();
        std::vector<RowPtr> rows;
        auto take = [&](typename Factory::ObjectListPtr list) {
            if (list == nullptr)
                return false;
            // Each object is held at once, so that a failure on a later one frees it.
            std::vector<LINK*> objects(list->begin(), list->end());
            for (size_t i = 0; i < objects.size(); ++i) {
                try {
                    rows.emplace_back(_attribute->owner()->dbSession(), objects[i]);
                } catch (...) {
                    for (size_t j = i; j < objects.size(); ++j)
                        delete objects[j];
                    throw;
                }
            }
            return !objects.empty();
        };
        if (!_attribute->extraWhere().empty()) {
            bool more = take(_factory->select(className, simpleID, _attribute->_whereClause(),
                                              CPrstSelectArgs(), 1, nullptr, 6, batchSize));
            while (more)
                more = take(_factory->selectNext(className, nullptr, batchSize));
        } else {
            bool more = take(_factory->fastSelect(className, _attribute->_selectTag(),
                                                  _attribute->linkTable(), simpleID,
                                                  _attribute->_selectArgs(), nullptr, batchSize,
                                                  kPrstDBMode, 3));
            while (more)
                more = take(_factory->fastSelectNext(className, simpleID, nullptr, batchSize));
        }
        return rows;
    }

    /// Hands a new row to the factory (which makes its record); a failure deletes the row.
    LINK* insertLink(std::unique_ptr<LINK> row) {
        LINK* made = nullptr;
        const CPrstID& id = row->id();
        if (id.simpleID().pk() == -1)
            made = _factory->createNew(id.name(), id.simpleID().prototype(),
                                       id.isMultiLevel() ? 1 : 0, row.get());
        else
            made = _factory->create(id.name(), id, row.get());
        if (made == row.get())
            (void)row.release();
        return made;
    }

    /// The row's element; with the remove flag on a persistent owner the row is queued and
    /// marked deleted (its cascade off, so that its reference leaves the element alone).
    template <class Q> ElementPtr releaseLink(bool remove, RowPtr row, Q& removed) {
        ElementPtr element(_attribute->owner()->dbSession());
        if (row.get() == nullptr)
            return element;
        element = row->_refPtr();
        if (remove && _attribute->owner()->isPersistent()) {
            removed.push_back(row);
            row->setCascade(false);
            row->remove();
        }
        return element;
    }

    Factory& factory() { return *_factory; }

private:
    static void _resetRow(RowPtr& row) {
        if (row.get() != nullptr)
            row.get()->_resetClones();
    }

    ATTR* _attribute;
    std::unique_ptr<Factory> _factory;
};

} // namespace qel
