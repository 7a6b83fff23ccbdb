// The registry calls on the key file: Windows' results, the file's exact format, changes
// written together at the close, and damaged or unwritable files that never crash, read
// as absent and are never lost.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <source_location>
#include <string>
#include <vector>

#include "tests/support/caller_trace.h"
#include "tests/support/unprivileged.h"
#include "tests/ui/platform/registry/data_folder_test.h"
#include "tests/ui/platform/registry/memory_registry_store.h"
#include "ui/platform/afx.h"
#include "ui/platform/registry/registry_store.h"

namespace {

using namespace win;

constexpr const char16_t* kTopUser = u"Software\\Ulvetta\\Kolvane\\TopUser";
constexpr const char* kTopUserGroup = "[HKEY_LOCAL_MACHINE\\Software\\Ulvetta\\Kolvane\\TopUser]";

// A key handle closed at the end of its scope, or earlier by Close.
struct Key {
    HKEY handle = nullptr;
    LONG Close()
    {
        const LONG result = handle != nullptr ? RegCloseKey(handle) : ERROR_SUCCESS;
        handle = nullptr;
        return result;
    }
    ~Key() { EXPECT_EQ(Close(), ERROR_SUCCESS); }
};

// The record as the game reads it: a 64-unit name and a score, each queried straight into
// its field with the field's size and no type asked for.
struct Record {
    char16_t userName[64] = {};
    int32_t score = 0;
    LONG nameResult = -1;
    LONG scoreResult = -1;
    LONG openResult = -1;
};

class RegistryTest : public portable_test::DataFolderTest {
protected:
    std::filesystem::path FilePath() const { return m_dataHome / "kolvane" / "registry.ini"; }

    void WriteFile(const std::string& text)
    {
        std::filesystem::create_directories(FilePath().parent_path());
        std::ofstream file(FilePath(), std::ios::binary | std::ios::trunc);
        file << text;
    }

    std::string ReadFile() const { return ReadWhole(FilePath()); }

    static std::string ReadWhole(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
    }

    // The names in the folder beside registry.ini, but for the file itself.
    std::vector<std::string> OthersInFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(FilePath().parent_path()))
            if (entry.path().filename() != "registry.ini")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static LONG CreateTopUser(Key* key, DWORD* disposition = nullptr)
    {
        return RegCreateKeyEx(HKEY_LOCAL_MACHINE, kTopUser, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
            nullptr, &key->handle, disposition);
    }

    static LONG SetName(HKEY key, const char16_t* name, const std::u16string& text, DWORD type = REG_EXPAND_SZ)
    {
        char16_t field[64] = {};
        std::memcpy(field, text.data(), std::min<size_t>(text.size(), 63) * sizeof(char16_t));
        return RegSetValueEx(key, name, 0, type, field, sizeof field);
    }

    static LONG SetNumber(HKEY key, const char16_t* name, int32_t number)
    {
        return RegSetValueEx(key, name, 0, REG_DWORD, &number, sizeof number);
    }

    // Writes the record as the game does.
    void WriteRecord(
        const std::u16string& name, int32_t score, std::source_location caller = std::source_location::current())
    {
        kolvane_test::CallerTrace trace(caller);
        Key key;
        ASSERT_EQ(CreateTopUser(&key), ERROR_SUCCESS);
        ASSERT_EQ(SetName(key.handle, u"username", name), ERROR_SUCCESS);
        ASSERT_EQ(SetNumber(key.handle, u"Scores", score), ERROR_SUCCESS);
    }

    static Record ReadRecord()
    {
        Record record;
        Key key;
        record.openResult = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTopUser, 0, KEY_READ, &key.handle);
        if (record.openResult != ERROR_SUCCESS)
            return record;
        DWORD size = sizeof record.userName;
        record.nameResult = RegQueryValueEx(key.handle, u"username", nullptr, nullptr, record.userName, &size);
        size = sizeof record.score;
        record.scoreResult = RegQueryValueEx(key.handle, u"Scores", nullptr, nullptr, &record.score, &size);
        return record;
    }
};

TEST_F(RegistryTest, TheFileLivesInTheDataFolder)
{
    EXPECT_EQ(portable::RegistryFilePath(), FilePath().string());
    const char* home = std::getenv("HOME");
    const std::string savedHome = home != nullptr ? home : "";
    ASSERT_EQ(setenv("HOME", "/home/player", 1), 0);
    for (const char* unusable : { "", "relative/path" }) {
        ASSERT_EQ(setenv("XDG_DATA_HOME", unusable, 1), 0);
        EXPECT_EQ(portable::RegistryFilePath(), "/home/player/.local/share/kolvane/registry.ini") << unusable;
    }
    ASSERT_EQ(unsetenv("XDG_DATA_HOME"), 0);
    EXPECT_EQ(portable::RegistryFilePath(), "/home/player/.local/share/kolvane/registry.ini");
    setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(RegistryTest, AMissingKeyIsNotFoundAndWritesNothing)
{
    Key key;
    key.handle = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTopUser, 0, KEY_READ, &key.handle), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.handle, nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_dataHome / "kolvane"));
    const Record record = ReadRecord();
    EXPECT_EQ(record.openResult, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, CreatingAKeyMakesTheFolderAndFile)
{
    Key key;
    DWORD disposition = 0;
    ASSERT_EQ(CreateTopUser(&key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, 1u) << "REG_CREATED_NEW_KEY";
    EXPECT_TRUE(std::filesystem::is_directory(FilePath().parent_path())) << "made at the first change";
    EXPECT_FALSE(std::filesystem::exists(FilePath())) << "written when the key is closed";
    ASSERT_EQ(key.Close(), ERROR_SUCCESS);
    EXPECT_EQ(ReadFile(), std::string(kTopUserGroup) + "\n");
    struct stat folder { };
    ASSERT_EQ(stat(FilePath().parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    struct stat file { };
    ASSERT_EQ(stat(FilePath().c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);

    Key again;
    ASSERT_EQ(CreateTopUser(&again, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, 2u) << "REG_OPENED_EXISTING_KEY";

    // The keys above it exist, and keys open relative to an open key.
    Key software;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Ulvetta", 0, KEY_READ, &software.handle), ERROR_SUCCESS);
    Key topUser;
    EXPECT_EQ(RegOpenKeyEx(software.handle, u"Kolvane\\TopUser", 0, KEY_READ, &topUser.handle), ERROR_SUCCESS);
    Key sibling;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Ulvetta\\Kolvane\\Top", 0, KEY_READ, &sibling.handle),
        ERROR_FILE_NOT_FOUND);
    Key otherCase;
    EXPECT_EQ(
        RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"software\\ulvetta", 0, KEY_READ, &otherCase.handle), ERROR_FILE_NOT_FOUND)
        << "key paths match exactly";
}

TEST_F(RegistryTest, TheRecordIsWrittenInTheDocumentedFormat)
{
    WriteRecord(u"小明", -5);
    EXPECT_EQ(ReadFile(), std::string(kTopUserGroup) + "\nusername=expand_sz:小明\nScores=dword:fffffffb\n");
    const Record record = ReadRecord();
    EXPECT_EQ(record.nameResult, ERROR_SUCCESS);
    EXPECT_EQ(record.scoreResult, ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(record.userName), u"小明");
    EXPECT_EQ(record.score, -5);
}

struct RoundTripCase {
    DWORD type;
    std::vector<uint8_t> data;
    const char* line;
};

TEST_F(RegistryTest, ValuesRoundTripWithTheirTypes)
{
    const RoundTripCase cases[] = {
        { REG_SZ, { 'h', 0, 'i', 0, 0, 0 }, "value=sz:hi" },
        { REG_EXPAND_SZ, { 0x0F, 0x5C, 0x0E, 0x66, 0, 0 }, "value=expand_sz:小明" },
        { REG_SZ, { 0, 0 }, "value=sz:" },
        { REG_SZ, { ' ', 0, 'a', 0, '\n', 0, 'b', 0, '\\', 0, 0, 0 }, "value=sz: a\\nb\\\\" },
        { REG_DWORD, { 0xFB, 0xFF, 0xFF, 0xFF }, "value=dword:fffffffb" },
        { REG_DWORD, { 0x78, 0x56, 0x34, 0x12 }, "value=dword:12345678" },
        { REG_DWORD, { 0, 0, 0, 0 }, "value=dword:00000000" },
    };
    for (const RoundTripCase& entry : cases) {
        Key key;
        ASSERT_EQ(CreateTopUser(&key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(
                      key.handle, u"value", 0, entry.type, entry.data.data(), static_cast<DWORD>(entry.data.size())),
            ERROR_SUCCESS)
            << entry.line;
        ASSERT_EQ(key.Close(), ERROR_SUCCESS);
        ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTopUser, 0, KEY_READ, &key.handle), ERROR_SUCCESS);
        EXPECT_NE(ReadFile().find(std::string("\n") + entry.line + "\n"), std::string::npos) << entry.line << " in\n"
                                                                                             << ReadFile();
        DWORD type = REG_NONE;
        uint8_t buffer[64];
        DWORD size = sizeof buffer;
        ASSERT_EQ(RegQueryValueEx(key.handle, u"value", nullptr, &type, buffer, &size), ERROR_SUCCESS) << entry.line;
        EXPECT_EQ(type, entry.type) << entry.line;
        EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + size), entry.data) << entry.line;
    }
}

TEST_F(RegistryTest, TextIsStoredUpToItsFirstZeroUnit)
{
    WriteRecord(u"长长长长长长的名字", 10);
    WriteRecord(u"小明", 20);
    EXPECT_NE(ReadFile().find("username=expand_sz:小明\n"), std::string::npos);
    const Record record = ReadRecord();
    EXPECT_EQ(std::u16string(record.userName), u"小明");
    EXPECT_EQ(record.userName[3], u'\0') << "nothing of the longer name is left";
    EXPECT_EQ(record.score, 20);
}

TEST_F(RegistryTest, QueriesFollowTheBufferRules)
{
    Key key;
    ASSERT_EQ(CreateTopUser(&key), ERROR_SUCCESS);
    ASSERT_EQ(SetName(key.handle, u"username", u"abcd"), ERROR_SUCCESS);

    DWORD type = REG_NONE;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key.handle, u"username", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 10u) << "four units and the terminating zero";
    EXPECT_EQ(type, REG_EXPAND_SZ);
    EXPECT_EQ(RegQueryValueEx(key.handle, u"username", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);

    uint8_t buffer[16];
    std::memset(buffer, 0xAB, sizeof buffer);
    size = 9;
    EXPECT_EQ(RegQueryValueEx(key.handle, u"username", nullptr, nullptr, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 16), std::vector<uint8_t>(16, 0xAB)) << "nothing copied";

    size = 10;
    EXPECT_EQ(RegQueryValueEx(key.handle, u"username", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer)), u"abcd");
    EXPECT_EQ(buffer[10], 0xAB) << "nothing past the stored size";

    DWORD reserved = 0;
    EXPECT_EQ(RegQueryValueEx(key.handle, u"username", &reserved, nullptr, buffer, &size), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueEx(key.handle, u"username", nullptr, nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueEx(key.handle, u"missing", nullptr, nullptr, buffer, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ValueNamesMatchWithoutRegardToCase)
{
    Key key;
    ASSERT_EQ(CreateTopUser(&key), ERROR_SUCCESS);
    ASSERT_EQ(SetNumber(key.handle, u"Scores", 7), ERROR_SUCCESS);
    ASSERT_EQ(SetNumber(key.handle, u"SCORES", 8), ERROR_SUCCESS);
    ASSERT_EQ(key.Close(), ERROR_SUCCESS);
    EXPECT_EQ(ReadFile(), std::string(kTopUserGroup) + "\nScores=dword:00000008\n") << "the first spelling stays";
    ASSERT_EQ(CreateTopUser(&key), ERROR_SUCCESS);
    int32_t score = 0;
    DWORD size = sizeof score;
    EXPECT_EQ(RegQueryValueEx(key.handle, u"scores", nullptr, nullptr, &score, &size), ERROR_SUCCESS);
    EXPECT_EQ(score, 8);
    ASSERT_EQ(SetName(key.handle, u"Ärger", u"x"), ERROR_SUCCESS);
    char16_t text[8] = {};
    size = sizeof text;
    EXPECT_EQ(RegQueryValueEx(key.handle, u"äRGER", nullptr, nullptr, text, &size), ERROR_SUCCESS);
}

TEST_F(RegistryTest, AWriteKeepsEverythingElseInTheFile)
{
    const std::string before = "# kept by hand\n"
                               "[HKEY_LOCAL_MACHINE\\Software\\Other]\n"
                               "Colour=sz:blue\n"
                               "Strange=whatever:1\n"
                               "Raw=sz:\xFF\xFE\n"
                               "\n"
        + std::string(kTopUserGroup) + "\n"
        + "# the record\n"
          "Scores=dword:00000001\n"
          "Extra=sz:stays\n";
    WriteFile(before);
    WriteRecord(u"小明", 300);
    const std::string after = ReadFile();
    for (const char* kept : { "# kept by hand\n", "[HKEY_LOCAL_MACHINE\\Software\\Other]\n", "Colour=sz:blue\n",
             "Strange=whatever:1\n", "Raw=sz:\xFF\xFE\n", "# the record\n", "Extra=sz:stays\n",
             "Scores=dword:0000012c\n", "username=expand_sz:小明\n" })
        EXPECT_NE(after.find(kept), std::string::npos) << kept << " in\n" << after;
    EXPECT_EQ(after.find("00000001"), std::string::npos);
}

struct TextCase {
    const char* name;
    std::string text;
};

struct DamagedCase {
    const char* name;
    std::string content;
    LONG openResult;
    LONG nameResult;
    LONG scoreResult;
    std::u16string userName;
    int32_t score;
};

std::string Garbage()
{
    std::string bytes;
    uint32_t state = 12345;
    for (int index = 0; index < 4096; ++index) {
        state = state * 1103515245 + 12345;
        bytes.push_back(static_cast<char>(state >> 23));
    }
    return bytes;
}

TEST_F(RegistryTest, DamagedContentReadsAsAbsent)
{
    const std::string group = std::string(kTopUserGroup) + "\n";
    const LONG ok = ERROR_SUCCESS;
    const LONG absent = ERROR_FILE_NOT_FOUND;
    const DamagedCase cases[] = {
        { "empty file", "", absent, -1, -1, u"", 0 },
        { "truncated group line", "[HKEY_LOCAL_MACHINE\\Software\\Ulv", absent, -1, -1, u"", 0 },
        { "garbage", Garbage(), absent, -1, -1, u"", 0 },
        { "only NUL bytes", std::string(64, '\0'), absent, -1, -1, u"", 0 },
        { "a value before any group", "Scores=dword:00000005\n" + group, absent, -1, -1, u"", 0 },
        { "group without values", group, ok, absent, absent, u"", 0 },
        { "truncated in a character", group + "username=expand_sz:\xE5\xB0\x8F\xE6\x98", ok, absent, absent, u"", 0 },
        { "invalid UTF-8 beside a good value", group + "username=sz:\xC0\xAF\nScores=dword:00000009\n", ok, absent, ok,
            u"", 9 },
        { "unknown type", group + "username=multi_sz:a\nScores=qword:0000000000000005\n", ok, absent, absent, u"", 0 },
        { "no type", group + "username=小明\nScores=5\n", ok, absent, absent, u"", 0 },
        { "malformed hex", group + "Scores=dword:fffffffg\n", ok, absent, absent, u"", 0 },
        { "short hex", group + "Scores=dword:ffff\n", ok, absent, absent, u"", 0 },
        { "long hex", group + "Scores=dword:000000005\n", ok, absent, absent, u"", 0 },
        { "prefixed hex", group + "Scores=dword:0x000005\n", ok, absent, absent, u"", 0 },
        { "upper-case hex", group + "Scores=dword:0000000A\n", ok, absent, ok, u"", 10 },
        // GKeyFile keeps an escape it does not know as written.
        { "unknown escape", group + "username=sz:a\\qb\n", ok, ok, absent, u"a\\qb", 0 },
        { "name too long for the field", group + "username=sz:" + std::string(64, 'x') + "\n", ok, ERROR_MORE_DATA,
            absent, u"", 0 },
        { "name that just fits", group + "username=sz:" + std::string(63, 'x') + "\n", ok, ok, absent,
            std::u16string(63, u'x'), 0 },
        // A text read into the score's 4 bytes: the rules give its bytes, "5" and a zero.
        { "score of the wrong type", group + "Scores=sz:5\n", ok, absent, ok, u"", 0x35 },
        { "oversized file", group + "Scores=dword:00000005\n# " + std::string(1 << 20, 'x') + "\n", absent, -1, -1, u"",
            0 },
    };
    for (const DamagedCase& entry : cases) {
        WriteFile(entry.content);
        const Record record = ReadRecord();
        EXPECT_EQ(record.openResult, entry.openResult) << entry.name;
        if (record.openResult != ERROR_SUCCESS)
            continue;
        EXPECT_EQ(record.nameResult, entry.nameResult) << entry.name;
        EXPECT_EQ(record.scoreResult, entry.scoreResult) << entry.name;
        EXPECT_EQ(std::u16string(record.userName), entry.userName) << entry.name;
        EXPECT_EQ(record.score, entry.score) << entry.name;
    }
}

// Whatever cannot be read as a key file reads as no record; the first write keeps it
// whole beside the new file, which holds the new record alone.
TEST_F(RegistryTest, AnUnreadableFileIsKeptAsideWholeByTheNextWrite)
{
    const std::string group = std::string(kTopUserGroup) + "\n";
    const TextCase cases[] = {
        { "a stray character", group + "username=expand_sz:Ann\nScores=dword:000001f4\nx\n" },
        { "a value before the group", "Scores=dword:00000005\n" + group },
        { "a group not closed", "[HKEY_LOCAL_MACHINE\\Software\\Ulvetta\\Kolvane\\TopUser\nScores=dword:00000005\n" },
        { "two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + group + "Scores=dword:00000005\n" },
        { "a byte-order mark in UTF-16", std::string("\xFF\xFE[\0H\0]\0\n\0", 10) },
        { "a zero byte", group + "Scores=dword:00000005\n" + std::string(1, '\0') },
        { "garbage", Garbage() },
        { "over 1 MiB", group + "Scores=dword:00000005\n#" + std::string(1 << 20, 'x') + "\n" },
    };
    for (const TextCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::filesystem::remove_all(FilePath().parent_path());
        WriteFile(entry.text);
        EXPECT_EQ(ReadRecord().openResult, ERROR_FILE_NOT_FOUND);
        WriteRecord(u"小明", 42);
        EXPECT_EQ(ReadFile(), std::string(kTopUserGroup) + "\nusername=expand_sz:小明\nScores=dword:0000002a\n");
        const std::vector<std::string> others = OthersInFolder();
        ASSERT_EQ(others.size(), 1U);
        EXPECT_TRUE(others[0].starts_with("registry.ini.unreadable-")) << others[0];
        EXPECT_EQ(ReadWhole(FilePath().parent_path() / others[0]), entry.text) << "kept whole";
        // The new file is readable: the next write keeps nothing more aside.
        WriteRecord(u"小红", 43);
        EXPECT_EQ(OthersInFolder(), others);
        EXPECT_EQ(ReadRecord().score, 43);
    }
}

// A readable file whose record could not be read (a value mistyped, or of the other
// kind) may hold the only copy of that record: the write that replaces such a value keeps
// the file aside whole first. Values that read well are simply replaced.
TEST_F(RegistryTest, AValueThatCouldNotBeReadIsKeptAsideWhenReplaced)
{
    const std::string group = std::string(kTopUserGroup) + "\n";
    struct Case {
        const char* name;
        std::string text;
        bool keptAside;
    };
    const Case cases[] = {
        { "a score as text", group + "Scores=sz:5000\n", true },
        { "a score with a slip", group + "Scores=dword:00001388x\n", true },
        { "a score of an unknown type", group + "Scores=qword:0000000000001388\n", true },
        { "a name as a number", group + "username=dword:00000001\n", true },
        { "a name that is not UTF-8", group + "username=sz:\xC3\x28\n", true },
        { "a plain string name", group + "username=sz:Ann\nScores=dword:00000005\n", false },
        { "a good record", group + "username=expand_sz:Ann\nScores=dword:00000005\n", false },
        { "a mistyped value elsewhere", group + "Other=dword:x\n", false },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::filesystem::remove_all(FilePath().parent_path());
        WriteFile(entry.text);
        WriteRecord(u"小明", 42);
        EXPECT_EQ(ReadRecord().score, 42);
        const std::vector<std::string> others = OthersInFolder();
        ASSERT_EQ(others.size(), entry.keptAside ? 1U : 0U);
        if (entry.keptAside) {
            EXPECT_EQ(ReadWhole(FilePath().parent_path() / others[0]), entry.text);
        }
        // The next write replaces values that read well: nothing more is kept.
        WriteRecord(u"小红", 43);
        EXPECT_EQ(OthersInFolder(), others);
    }
}

TEST_F(RegistryTest, AByteOrderMarkIsReadAndKept)
{
    WriteFile("\xEF\xBB\xBF# saved by an editor\r\n" + std::string(kTopUserGroup)
        + "\r\nusername=expand_sz:Ann\r\nScores=dword:000001f4\r\n");
    Record record = ReadRecord();
    EXPECT_EQ(std::u16string(record.userName), u"Ann");
    EXPECT_EQ(record.score, 500);
    WriteRecord(u"小明", 600);
    EXPECT_EQ(ReadFile(),
        "\xEF\xBB\xBF# saved by an editor\r\n" + std::string(kTopUserGroup)
            + "\r\nusername=expand_sz:小明\r\nScores=dword:00000258\r\n");
    EXPECT_TRUE(OthersInFolder().empty());
}

// The values of one key are written together when it is closed, so that a record is never
// stored half; this process reads its own changes at once.
TEST_F(RegistryTest, ChangesAreWrittenTogetherWhenTheKeyIsClosed)
{
    WriteRecord(u"小明", 42);
    const std::string before = ReadFile();
    Key key;
    ASSERT_EQ(CreateTopUser(&key), ERROR_SUCCESS);
    ASSERT_EQ(SetName(key.handle, u"username", u"小红"), ERROR_SUCCESS);
    ASSERT_EQ(SetNumber(key.handle, u"Scores", 43), ERROR_SUCCESS);
    EXPECT_EQ(ReadFile(), before);
    Record record = ReadRecord();
    EXPECT_EQ(std::u16string(record.userName), u"小红");
    EXPECT_EQ(record.score, 43);
    ASSERT_EQ(key.Close(), ERROR_SUCCESS);
    EXPECT_EQ(ReadFile(), std::string(kTopUserGroup) + "\nusername=expand_sz:小红\nScores=dword:0000002b\n");

    // A change through the root key, which is never closed, is written at once.
    ASSERT_EQ(SetNumber(HKEY_LOCAL_MACHINE, u"Direct", 1), ERROR_SUCCESS);
    EXPECT_NE(ReadFile().find("[HKEY_LOCAL_MACHINE]\nDirect=dword:00000001\n"), std::string::npos) << ReadFile();
}

TEST_F(RegistryTest, AWriteThatFailsKeepsWhatWasStored)
{
    portable_test::MemoryRegistryStore store;
    portable_test::InstalledStore installed(store);
    WriteRecord(u"小明", 42);
    const std::optional<std::string> before = store.text;

    store.failReplaces = true;
    Key key;
    ASSERT_EQ(CreateTopUser(&key), ERROR_SUCCESS);
    ASSERT_EQ(SetNumber(key.handle, u"Scores", 99), ERROR_SUCCESS);
    EXPECT_EQ(key.Close(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(store.text, before);
    EXPECT_EQ(ReadRecord().score, 42) << "the failed change is not read either";

    // A store that cannot be written at all refuses the change at once.
    store.writable = false;
    EXPECT_EQ(SetNumber(HKEY_LOCAL_MACHINE, u"Scores", 99), ERROR_ACCESS_DENIED);
    Key other;
    EXPECT_EQ(RegCreateKeyEx(
                  HKEY_LOCAL_MACHINE, u"Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &other.handle, nullptr),
        ERROR_ACCESS_DENIED);
    EXPECT_EQ(store.text, before);
}

TEST_F(RegistryTest, AFileThatWouldGrowPastTheLimitIsNotWritten)
{
    const std::string before = std::string(kTopUserGroup) + "\n# "
        + std::string(portable::kMaximumRegistryText - std::strlen(kTopUserGroup) - 4, 'x') + "\n";
    ASSERT_EQ(before.size(), portable::kMaximumRegistryText);
    WriteFile(before);
    Key key;
    ASSERT_EQ(CreateTopUser(&key), ERROR_SUCCESS);
    ASSERT_EQ(SetNumber(key.handle, u"Scores", 1), ERROR_SUCCESS);
    EXPECT_EQ(key.Close(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadFile(), before);
    EXPECT_TRUE(OthersInFolder().empty());
}

TEST_F(RegistryTest, AFolderThatCannotBeMadeDeniesTheWrite)
{
    // A regular file where the kolvane folder should be stops even root.
    std::ofstream(m_dataHome / "kolvane") << "in the way";
    Key key;
    EXPECT_EQ(CreateTopUser(&key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(key.handle, nullptr);
    EXPECT_EQ(ReadWhole(m_dataHome / "kolvane"), "in the way");
}

// Folder permissions do not stop root's writes: as root, the test runs as a user without
// privileges.
TEST_F(RegistryTest, AReadOnlyFolderDeniesTheWriteAndKeepsTheRecord)
{
    kolvane_test::AsUnprivilegedUser(m_dataHome, [this] {
        WriteRecord(u"小明", 42);
        Key key;
        ASSERT_EQ(CreateTopUser(&key), ERROR_SUCCESS);
        const std::string before = ReadFile();
        ASSERT_EQ(chmod(FilePath().parent_path().c_str(), 0500), 0);
        EXPECT_EQ(SetNumber(key.handle, u"Scores", 99), ERROR_ACCESS_DENIED);
        EXPECT_EQ(ReadFile(), before);
        EXPECT_EQ(ReadRecord().score, 42);

        Key other;
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &other.handle, nullptr),
            ERROR_ACCESS_DENIED);
    });
}

// A write interrupted before its rename leaves a temporary file beside the record; the
// record is intact, and the next write goes through.
TEST_F(RegistryTest, AnInterruptedWriteLeavesThePreviousRecord)
{
    WriteRecord(u"小明", 42);
    std::ofstream(FilePath().parent_path() / ".registry.ini.Xy12Zq") << kTopUserGroup << "\nusername=expand_sz:半";
    Record record = ReadRecord();
    EXPECT_EQ(std::u16string(record.userName), u"小明");
    EXPECT_EQ(record.score, 42);

    WriteRecord(u"小红", 43);
    record = ReadRecord();
    EXPECT_EQ(std::u16string(record.userName), u"小红");
    EXPECT_EQ(record.score, 43);
}

TEST_F(RegistryTest, HandlesAndAccessRightsAreChecked)
{
    WriteRecord(u"小明", 42);
    Key readOnly;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTopUser, 0, KEY_READ, &readOnly.handle), ERROR_SUCCESS);
    EXPECT_EQ(SetNumber(readOnly.handle, u"Scores", 1), ERROR_ACCESS_DENIED);
    Key writeOnly;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTopUser, 0, KEY_SET_VALUE, &writeOnly.handle), ERROR_SUCCESS);
    int32_t score = 0;
    DWORD size = sizeof score;
    EXPECT_EQ(RegQueryValueEx(writeOnly.handle, u"Scores", nullptr, nullptr, &score, &size), ERROR_ACCESS_DENIED);

    HKEY closed = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTopUser, 0, KEY_READ, &closed), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueEx(closed, u"Scores", nullptr, nullptr, &score, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTopUser, 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    Key fromStale;
    EXPECT_EQ(RegOpenKeyEx(closed, u"x", 0, KEY_READ, &fromStale.handle), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, WritesThatTheFileCannotHoldAreRefused)
{
    WriteRecord(u"小明", 42);
    Key key;
    ASSERT_EQ(CreateTopUser(&key), ERROR_SUCCESS);
    const std::string before = ReadFile();
    const int32_t number = 5;
    EXPECT_EQ(RegSetValueEx(key.handle, u"Scores", 0, REG_DWORD, &number, 3), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueEx(key.handle, u"Scores", 0, REG_DWORD, nullptr, 4), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueEx(key.handle, u"Blob", 0, REG_BINARY, &number, 4), ERROR_INVALID_PARAMETER);
    for (const char16_t* name : { u"", u"a=b", u"#comment", u" padded", u"padded ", u"[x]", u"line\nbreak" })
        EXPECT_EQ(SetNumber(key.handle, name, 1), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SetNumber(key.handle, nullptr, 1), ERROR_INVALID_PARAMETER) << "the default value has no name here";
    Key bracketed;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\[x]", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                  &bracketed.handle, nullptr),
        ERROR_INVALID_PARAMETER);
    // A value named Encoding in the file's first group would make the file unreadable.
    EXPECT_EQ(SetNumber(key.handle, u"Encoding", 1), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(key.Close(), ERROR_SUCCESS);
    EXPECT_EQ(ReadFile(), before);
}

TEST_F(RegistryTest, UnpairedSurrogatesAreStoredAsReplacementCharacters)
{
    Key key;
    ASSERT_EQ(CreateTopUser(&key), ERROR_SUCCESS);
    const char16_t text[] = { u'a', char16_t(0xD800), u'b', 0 };
    ASSERT_EQ(RegSetValueEx(key.handle, u"username", 0, REG_SZ, text, sizeof text), ERROR_SUCCESS);
    ASSERT_EQ(key.Close(), ERROR_SUCCESS);
    EXPECT_NE(ReadFile().find("username=sz:a\xEF\xBF\xBD"
                              "b\n"),
        std::string::npos);
}

} // namespace
