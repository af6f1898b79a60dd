#pragma once

namespace qel {

/// One ACE initialisation held for as long as the framework library is loaded: plug-ins pair
/// ACE::init with ACE::fini, and the last fini must not shut ACE's object manager down while
/// the process still starts and runs ACE threads.
class CAceLibraryUse {
public:
    CAceLibraryUse();
    ~CAceLibraryUse();
    CAceLibraryUse(const CAceLibraryUse&) = delete;
    CAceLibraryUse& operator=(const CAceLibraryUse&) = delete;
};

} // namespace qel
