// host/db/CFbRowLayout.cpp
#include "host/db/CFbRowLayout.h"

#include "host/db/CFbMessage.h"
#include "host/db/CFbTable.h"

#include <algorithm>

namespace qel::host {

CFbRowLayout::CFbRowLayout(const CFbMessage& output, const CFbTable& table) {
    _tableRecords = output.count() > 0;
    for (unsigned i = 0; i < output.count(); ++i)
        _tableRecords = _tableRecords && table.hasColumn(output.column(i).name);
    for (unsigned i = 0; i < output.count(); ++i) {
        const CFbMessage::Column& column = output.column(i);
        const std::string* marker =
            _tableRecords ? &table.types().get(column.name) : &CFbTable::tagOf(column);
        _entries.push_back({i, column.name, marker});
    }
    std::stable_sort(_entries.begin(), _entries.end(),
                     [](const Entry& a, const Entry& b) { return a.name < b.name; });
}

void CFbRowLayout::setInOrder(CStringMap& record, CStringMap::iterator& position,
                              const std::string& name, std::string value) {
    while (position != record.end() && position->first < name)
        ++position;
    if (position != record.end() && position->first == name)
        position->second = std::move(value);
    else
        position = record.emplace_hint(position, name, std::move(value));
}

void CFbRowLayout::fill(CStringMap& record, CFbMessage& output, CFbAttachment& attachment,
                        CFbTransaction& transaction) const {
    CStringMap::iterator position = record.begin();
    for (const Entry& entry : _entries)
        setInOrder(record, position, entry.name,
                   output.isNull(entry.index) ? *entry.marker
                                              : output.text(entry.index, attachment, transaction));
}

} // namespace qel::host
