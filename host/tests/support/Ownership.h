// host/tests/support/Ownership.h
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace qel::host::test {

/// Gives the path (a link itself, not its target) to the user and, unless it is a link, the
/// mode.
inline void own(const std::string& path, uid_t uid, mode_t mode) {
    ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path;
    if (!std::filesystem::is_symlink(path))
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

/// Makes the folder (and its missing parents) and gives it to the user with the mode.
inline void folderOf(const std::string& path, uid_t uid, mode_t mode) {
    std::filesystem::create_directories(path);
    own(path, uid, mode);
}

} // namespace qel::host::test
