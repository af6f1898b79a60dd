// class_a/extended/tests/support/DatabaseSettingCases.h
// Values of the database settings at and beyond their bounds and the reason a refusal gives;
// the host's check and the database plug-in's reader must agree on every one.
#pragma once

namespace qel::test {

struct DatabaseSettingCase {
    const char* key;
    const char* text;
    const char* reason; // null: accepted
};

inline const DatabaseSettingCase kDatabaseSettingCases[] = {
    {"system.db.cache_buffers", "", nullptr},
    {"system.db.cache_buffers", "50", nullptr},
    {"system.db.cache_buffers", "1048576", nullptr},
    {"system.db.cache_buffers", "49", "Value '49' is not a number from 50 to 1048576."},
    {"system.db.cache_buffers", "0", "Value '0' is not a number from 50 to 1048576."},
    {"system.db.cache_buffers", "1048577", "Value '1048577' is not a number from 50 to 1048576."},
    {"system.db.cache_buffers", "4294967346",
     "Value '4294967346' is not a number from 50 to 1048576."},
    {"system.db.page_size", "", nullptr},
    {"system.db.page_size", "8192", nullptr},
    {"system.db.page_size", "16384", nullptr},
    {"system.db.page_size", "08192", "Value '08192' is not 8192 or 16384."},
    {"system.db.page_size", "4096", "Value '4096' is not 8192 or 16384."},
    {"system.db.page_size", "8192x", "Value '8192x' is not 8192 or 16384."},
    {"system.db.page_size", "32768", "Value '32768' is not 8192 or 16384."},
};

} // namespace qel::test
