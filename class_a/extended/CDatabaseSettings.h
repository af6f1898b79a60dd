// class_a/extended/CDatabaseSettings.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// The bounds of the database settings: the host checks them when it reads its configuration,
/// the database plug-in again where it opens the database.
class CDatabaseSettings {
public:
    /// "system.db.page_size": 8192 or 16384 exactly, as written; smaller pages cannot hold the
    /// keys of the schema's widest indexes.
    static bool isPageSize(const std::string& text) { return text == "8192" || text == "16384"; }

    /// "system.db.cache_buffers": the engine's page cache in pages.
    static constexpr uint32_t kLeastCacheBuffers = 50;
    static constexpr uint32_t kMostCacheBuffers = 1048576;
};

} // namespace qel
