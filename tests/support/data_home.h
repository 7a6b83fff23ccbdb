// A data folder of its own for tests that write the registry file: a fresh, empty
// $XDG_DATA_HOME, removed afterwards with everything in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kolvane_test {

class TemporaryDataHome {
public:
    // Makes the folder and points XDG_DATA_HOME at it.
    void Make()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kolvane-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_path = pattern;
        ASSERT_EQ(setenv("XDG_DATA_HOME", m_path.c_str(), 1), 0);
    }

    // Gives back the write permission that a test may have taken away, so that the folder
    // can be removed, removes it and unsets XDG_DATA_HOME.
    void Remove()
    {
        if (m_path.empty())
            return;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, ignored)) {
            if (entry.is_directory(ignored))
                std::filesystem::permissions(
                    entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
        unsetenv("XDG_DATA_HOME");
        m_path.clear();
    }

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace kolvane_test
