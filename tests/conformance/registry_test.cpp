// The registry calls and their results as the game relies on them, on every backend: keys
// made and opened, the two values written and read back, and the error codes of a missing
// key, a missing value, a buffer too small and a handle that is not open.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/conformance/driver.h"

namespace {

using namespace win;

// Each test has a key of its own, so that tests never see each other's values.
std::u16string ScratchKey()
{
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return u"Software\\Ulvetta\\KolvaneConformance\\" + std::u16string(name.begin(), name.end());
}

HKEY CreateKey(const std::u16string& path)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                  nullptr, &key, &disposition),
        ERROR_SUCCESS);
    return key;
}

TEST(Registry, AMissingKeyDoesNotOpen)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, ScratchKey().c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
}

TEST(Registry, TheRecordReadsBackAsItWasWritten)
{
    HKEY key = CreateKey(ScratchKey());
    ASSERT_NE(key, nullptr);
    char16_t name[64] = u"梁山伯";
    int32_t score = -5;
    EXPECT_EQ(RegSetValueEx(key, u"username", 0, REG_EXPAND_SZ, name, sizeof name), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(key, u"Scores", 0, REG_DWORD, &score, sizeof score), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, ScratchKey().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    char16_t readName[64];
    std::memset(readName, 0xAB, sizeof readName);
    // The units after the name's zero carry no meaning: a backend may keep them or not.
    DWORD size = sizeof readName;
    EXPECT_EQ(RegQueryValueEx(key, u"username", nullptr, nullptr, readName, &size), ERROR_SUCCESS);
    EXPECT_GE(size, 8U) << "at least the name and its zero are stored";
    EXPECT_EQ(std::u16string(readName), u"梁山伯");
    int32_t readScore = 0;
    DWORD type = REG_NONE;
    size = sizeof readScore;
    EXPECT_EQ(RegQueryValueEx(key, u"Scores", nullptr, &type, &readScore, &size), ERROR_SUCCESS);
    EXPECT_EQ(readScore, -5);
    EXPECT_EQ(type, REG_DWORD);
    // Value names are matched without regard to case.
    size = sizeof readScore;
    EXPECT_EQ(RegQueryValueEx(key, u"SCORES", nullptr, nullptr, &readScore, &size), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST(Registry, ErrorsAreWindowsCodes)
{
    HKEY key = CreateKey(ScratchKey());
    ASSERT_NE(key, nullptr);
    int32_t score = 3000;
    ASSERT_EQ(RegSetValueEx(key, u"Scores", 0, REG_DWORD, &score, sizeof score), ERROR_SUCCESS);

    uint16_t small = 0xABAB;
    DWORD size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(key, u"Scores", nullptr, nullptr, &small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4U) << "the stored size is answered";
    EXPECT_EQ(small, 0xABAB) << "a buffer too small stays untouched";

    size = 0;
    EXPECT_EQ(RegQueryValueEx(key, u"Scores", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4U) << "without a buffer the size is answered";

    int32_t value = 7;
    size = sizeof value;
    EXPECT_EQ(RegQueryValueEx(key, u"absent", nullptr, nullptr, &value, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_NE(RegCloseKey(key), ERROR_SUCCESS) << "a key closes once";
}

TEST(Registry, CreatingAnExistingKeyOpensIt)
{
    std::u16string path = ScratchKey();
    HKEY first = CreateKey(path);
    ASSERT_NE(first, nullptr);
    int32_t score = 12;
    ASSERT_EQ(RegSetValueEx(first, u"Scores", 0, REG_DWORD, &score, sizeof score), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(first), ERROR_SUCCESS);
    HKEY second = CreateKey(path);
    ASSERT_NE(second, nullptr);
    int32_t readScore = 0;
    DWORD size = sizeof readScore;
    EXPECT_EQ(RegQueryValueEx(second, u"Scores", nullptr, nullptr, &readScore, &size), ERROR_SUCCESS);
    EXPECT_EQ(readScore, 12);
    EXPECT_EQ(RegCloseKey(second), ERROR_SUCCESS);
}

} // namespace
