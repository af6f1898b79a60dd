// class_a/oodb_persistence/PrstModes.h
#pragma once
#include <cstdint>

namespace qel {

// The fixed numbers that persistent objects hand down to their attributes, database proxies
// and the database facade; the facade interprets the modes.

/// The attribute argument of commit, refresh and rollback: every attribute and every
/// cascaded object gets it unchanged.
inline constexpr int32_t kPrstArgument = 2;
/// The database mode of ordinary work: the commits, refreshes and rollbacks that the
/// framework runs by itself, and the reads of records.
inline constexpr int32_t kPrstDBMode = 6;
/// The database mode of the work on one class level's record (the clone operations).
inline constexpr int32_t kPrstCloneMode = 5;
/// The instance mode of the objects a selection makes, that of a new object: their
/// post-construction refreshes the attributes with the cascade flags parked.
inline constexpr int32_t kPrstInstanceMode = 0;

} // namespace qel
