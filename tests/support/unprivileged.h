// A part of a test that needs the file permissions to count, which they do not for root:
// run as root (as CI runs the tests), it runs in a child process as a user without
// privileges, the one that KOLVANE_TEST_USER names or else "nobody", with the test's folder
// given to that user; run as anyone else, it runs as it is. The child's failures are the
// test's: GoogleTest prints each as it happens, and the test fails with them.
#pragma once

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <system_error>

namespace kolvane_test {

inline void AsUnprivilegedUser(const std::filesystem::path& folder, const std::function<void()>& body)
{
    if (geteuid() != 0) {
        body();
        return;
    }
    const char* named = std::getenv("KOLVANE_TEST_USER");
    const std::string name = named != nullptr && *named != '\0' ? named : "nobody";
    const passwd* user = getpwnam(name.c_str());
    ASSERT_NE(user, nullptr) << "running as root, this test runs as the user " << name
                             << ", which this system lacks (KOLVANE_TEST_USER names another)";
    ASSERT_NE(user->pw_uid, 0U) << name << " is root";
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    std::error_code error;
    std::filesystem::recursive_directory_iterator entries(folder, error);
    ASSERT_FALSE(error) << folder << ": " << error.message();
    ASSERT_EQ(lchown(folder.c_str(), uid, gid), 0) << folder;
    for (const auto& entry : entries)
        ASSERT_EQ(lchown(entry.path().c_str(), uid, gid), 0) << entry.path();

    std::cout.flush();
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0) << "fork";
    if (child == 0) {
        int status = 2;
        if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0) {
            std::cerr << "cannot become the user " << name << '\n';
        } else if (access(folder.c_str(), R_OK | W_OK | X_OK) != 0) {
            std::cerr << "the user " << name << " cannot reach " << folder
                      << " (TMPDIR may name a folder that it cannot enter)\n";
        } else {
            body();
            status = ::testing::Test::HasFailure() ? 1 : 0;
        }
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "as the user " << name << " (uid " << uid << "), the test failed (above)";
}

} // namespace kolvane_test
