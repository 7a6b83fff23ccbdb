// A fixture for the registry's tests that write the registry file: each test gets its own
// empty $XDG_DATA_HOME, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/data_home.h"

namespace portable_test {

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder.Make();
        m_dataHome = m_folder.Path();
    }

    void TearDown() override { m_folder.Remove(); }

    std::filesystem::path m_dataHome;

private:
    kolvane_test::TemporaryDataHome m_folder;
};

} // namespace portable_test
