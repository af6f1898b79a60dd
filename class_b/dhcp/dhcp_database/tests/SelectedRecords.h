// class_b/dhcp/dhcp_database/tests/SelectedRecords.h
#pragma once
#include <string>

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

} // namespace lease::test
