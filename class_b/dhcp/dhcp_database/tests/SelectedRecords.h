// class_b/dhcp/dhcp_database/tests/SelectedRecords.h
#pragma once
#include <string>
#include <utility>

namespace lease::test {

/// The names of the selected records, blank-separated in list order; the records are deleted.
template <class LIST, class NAME>
std::string listed(LIST list, NAME name) {
    std::string text;
    for (auto* record : *list) {
        text += (text.empty() ? "" : " ") + name(*record);
        delete record;
    }
    return text;
}

/// The addresses of the selected records, blank-separated in list order; the records are deleted.
template <class LIST>
std::string addresses(LIST list) {
    return listed(std::move(list), [](auto& record) { return record.ipAddress().string(); });
}

} // namespace lease::test
