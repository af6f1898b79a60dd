// class_a/standard/tests/support/Unprivileged.h
#pragma once
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qel::test {

/// Runs the check as a user that file permissions bind. Without root's rights that is this
/// process; as root, a child that hands the folder (and all in it) to "nobody", becomes that
/// user and reports the check's failures back through a pipe, so that permission tests run
/// where the tests run as root too.
inline void asUnprivileged(const std::string& folder, const std::function<void()>& check) {
    if (::geteuid() != 0) {
        check();
        return;
    }
    const struct passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "no user 'nobody'";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ends[0]);
        std::string report;
        {
            ::testing::TestPartResultArray results;
            ::testing::ScopedFakeTestPartResultReporter intercept(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                &results);
            std::error_code ignored;
            ::chown(folder.c_str(), uid, gid);
            for (const auto& entry :
                 std::filesystem::recursive_directory_iterator(folder, ignored))
                ::lchown(entry.path().c_str(), uid, gid);
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                report = "cannot become 'nobody'\n";
            else
                check();
            for (int i = 0; i < results.size(); ++i)
                if (results.GetTestPartResult(i).failed())
                    report += results.GetTestPartResult(i).message() + std::string("\n");
        }
        const char* at = report.data();
        for (size_t left = report.size(); left > 0;) {
            const ssize_t written = ::write(ends[1], at, left);
            if (written <= 0)
                break;
            at += written;
            left -= static_cast<size_t>(written);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<size_t>(got));
    ::close(ends[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the unprivileged check ended badly";
    EXPECT_EQ(report, "") << "as 'nobody'";
}

} // namespace qel::test
