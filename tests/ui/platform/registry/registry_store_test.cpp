// The registry file on Linux in odd places: links, folders, pipes and sockets where the
// file should be, a huge file, a read-only folder and a full disk. Each starts without a
// record or with the one it holds, loses nothing and writes nothing outside the folder.
// Also what lies beside the file: the temporary files that killed writers leave, and the
// lock files of the named mutexes, held against other processes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/mutex_holder.h"
#include "tests/support/unprivileged.h"
#include "tests/ui/platform/registry/data_folder_test.h"
#include "ui/platform/afx.h"

namespace {

using namespace win;

constexpr const char16_t* kTopUser = u"Software\\Ulvetta\\Kolvane\\TopUser";
constexpr const char* kRecordText = "[HKEY_LOCAL_MACHINE\\Software\\Ulvetta\\Kolvane\\TopUser]\n"
                                    "username=expand_sz:Ann\nScores=dword:000001f4\n";

// The record as the game stores it; answers the first failure, or ERROR_SUCCESS.
LONG StoreRecord(const std::u16string& name, int32_t score)
{
    HKEY key = nullptr;
    LONG result = RegCreateKeyEx(
        HKEY_LOCAL_MACHINE, kTopUser, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS)
        return result;
    char16_t field[64] = {};
    name.copy(field, 63);
    result = RegSetValueEx(key, u"username", 0, REG_EXPAND_SZ, field, sizeof field);
    const LONG scoreResult = RegSetValueEx(key, u"Scores", 0, REG_DWORD, &score, sizeof score);
    const LONG closeResult = RegCloseKey(key);
    return result != ERROR_SUCCESS ? result : scoreResult != ERROR_SUCCESS ? scoreResult : closeResult;
}

// The stored score, or -1 when there is no record.
int32_t StoredScore()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTopUser, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return -1;
    int32_t score = -1;
    DWORD size = sizeof score;
    RegQueryValueEx(key, u"Scores", nullptr, nullptr, &score, &size);
    RegCloseKey(key);
    return score;
}

std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

class RegistryStoreTest : public portable_test::DataFolderTest {
protected:
    std::filesystem::path Folder() const { return m_dataHome / "kolvane"; }
    std::filesystem::path FilePath() const { return Folder() / "registry.ini"; }

    void SetUp() override
    {
        DataFolderTest::SetUp();
        std::filesystem::create_directories(Folder());
    }

    // The entries of the folder beside registry.ini whose names start with prefix.
    std::vector<std::filesystem::path> Beside(const std::string& prefix) const
    {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
            if (entry.path().filename().string().starts_with(prefix))
                found.push_back(entry.path());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
};

// Runs scenario in a child process with a mount namespace of its own, where it may mount
// file systems that nobody else sees, and answers what the child reports; nothing when
// this machine gives a process no such namespace.
std::optional<std::string> InMountNamespace(const std::function<std::string()>& scenario)
{
    int ends[2];
    if (pipe(ends) != 0)
        return std::nullopt;
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        bool entered = unshare(CLONE_NEWNS | (uid == 0 ? 0 : CLONE_NEWUSER)) == 0;
        if (entered && uid != 0) {
            // Root inside the namespace, mapped to the test's own user outside it.
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        entered = entered && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        const std::string report = entered ? scenario() : "unavailable";
        const ssize_t written = write(ends[1], report.data(), report.size());
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    close(ends[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t count; (count = read(ends[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<size_t>(count));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (report == "unavailable" || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return report;
}

TEST_F(RegistryStoreTest, ALinkIsReadThroughAndKeptByAWrite)
{
    // The target lies outside the kolvane folder; a write must not touch it.
    const std::filesystem::path target = m_dataHome / "synced" / "kolvane.ini";
    std::filesystem::create_directories(target.parent_path());
    const std::string before = std::string("# mine\n") + kRecordText;
    std::ofstream(target, std::ios::binary) << before;
    std::filesystem::create_symlink(target, FilePath());

    EXPECT_EQ(StoredScore(), 500);
    ASSERT_EQ(StoreRecord(u"小明", 600), ERROR_SUCCESS);

    EXPECT_EQ(ReadWhole(target), before) << "the link's target is untouched";
    ASSERT_FALSE(std::filesystem::is_symlink(FilePath()));
    EXPECT_EQ(ReadWhole(FilePath()),
        "# mine\n[HKEY_LOCAL_MACHINE\\Software\\Ulvetta\\Kolvane\\TopUser]\nusername=expand_sz:小明\n"
        "Scores=dword:00000258\n")
        << "the new file starts from what the link led to";
    const auto links = Beside("registry.ini.link-");
    ASSERT_EQ(links.size(), 1U);
    EXPECT_TRUE(std::filesystem::is_symlink(links[0]));
    EXPECT_EQ(std::filesystem::read_symlink(links[0]), target);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target.parent_path()), {}), 1)
        << "nothing was written beside the target";
}

TEST_F(RegistryStoreTest, LinksThatLeadNowhereAreKept)
{
    struct Case {
        const char* name;
        std::filesystem::path target;
    };
    const Case cases[] = {
        { "a link to nothing", "missing.ini" },
        { "a link to itself", "registry.ini" },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(Folder());
        std::filesystem::create_symlink(entry.target, FilePath());
        EXPECT_EQ(StoredScore(), -1);
        ASSERT_EQ(StoreRecord(u"小明", 600), ERROR_SUCCESS);
        EXPECT_EQ(StoredScore(), 600);
        const auto links = Beside("registry.ini.link-");
        ASSERT_EQ(links.size(), 1U);
        EXPECT_EQ(std::filesystem::read_symlink(links[0]), entry.target);
    }
}

TEST_F(RegistryStoreTest, OtherKindsOfFileAreKeptAsideWhole)
{
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        std::function<bool(const std::filesystem::path&)> isWhole;
    };
    const Case cases[] = {
        { "a folder with a file in it",
            [](const std::filesystem::path& path) {
                std::filesystem::create_directories(path);
                std::ofstream(path / "inside.txt") << "kept";
            },
            [](const std::filesystem::path& path) { return ReadWhole(path / "inside.txt") == "kept"; } },
        { "a named pipe", [](const std::filesystem::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
            [](const std::filesystem::path& path) { return std::filesystem::is_fifo(path); } },
        { "a socket",
            [](const std::filesystem::path& path) {
                const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                ASSERT_LT(path.string().size(), sizeof address.sun_path);
                std::strcpy(address.sun_path, path.c_str());
                ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                close(listener);
            },
            [](const std::filesystem::path& path) { return std::filesystem::is_socket(path); } },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(Folder());
        entry.make(FilePath());
        // A pipe without a writer must not hold the reader up.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(StoredScore(), -1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        ASSERT_EQ(StoreRecord(u"小明", 600), ERROR_SUCCESS);
        EXPECT_EQ(StoredScore(), 600);
        const auto kept = Beside("registry.ini.unreadable-");
        ASSERT_EQ(kept.size(), 1U);
        EXPECT_TRUE(entry.isWhole(kept[0]));
    }
}

TEST_F(RegistryStoreTest, AHugeFileIsNeitherReadNorCopied)
{
    // 64 GiB of nothing on disk: reading it whole would never end.
    {
        std::ofstream(FilePath()) << kRecordText;
    }
    std::filesystem::resize_file(FilePath(), uintmax_t { 64 } << 30);
    EXPECT_EQ(StoredScore(), -1);
    ASSERT_EQ(StoreRecord(u"小明", 600), ERROR_SUCCESS);
    EXPECT_EQ(StoredScore(), 600);
    const auto kept = Beside("registry.ini.unreadable-");
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(std::filesystem::file_size(kept[0]), uintmax_t { 64 } << 30);
    std::ifstream start(kept[0], std::ios::binary);
    std::string head(std::strlen(kRecordText), '\0');
    start.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head, kRecordText);
}

TEST_F(RegistryStoreTest, EachUnreadableFileGetsANameOfItsOwn)
{
    for (const char* damaged : { "first slip\n", "second slip\n", "third slip\n" }) {
        std::ofstream(FilePath(), std::ios::binary | std::ios::trunc) << damaged;
        ASSERT_EQ(StoreRecord(u"小明", 600), ERROR_SUCCESS);
    }
    std::vector<std::string> kept;
    for (const auto& path : Beside("registry.ini.unreadable-"))
        kept.push_back(ReadWhole(path));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string> { "first slip\n", "second slip\n", "third slip\n" }));
}

// Root opens any file: as root, the test runs as a user without privileges.
TEST_F(RegistryStoreTest, AFileThatCannotBeOpenedIsKeptAside)
{
    kolvane_test::AsUnprivilegedUser(m_dataHome, [this] {
        std::ofstream(FilePath()) << kRecordText;
        ASSERT_EQ(chmod(FilePath().c_str(), 0), 0);
        EXPECT_EQ(StoredScore(), -1);
        ASSERT_EQ(StoreRecord(u"小明", 600), ERROR_SUCCESS);
        const auto kept = Beside("registry.ini.unreadable-");
        ASSERT_EQ(kept.size(), 1U);
        ASSERT_EQ(chmod(kept[0].c_str(), 0600), 0);
        EXPECT_EQ(ReadWhole(kept[0]), kRecordText);
    });
}

// Writes with a limit on the file size, so that writing the new file fails half-way, as
// on a full disk: the old record stays and no temporary file is left.
TEST_F(RegistryStoreTest, AWriteThatRunsOutOfRoomKeepsTheOldRecord)
{
    ASSERT_EQ(StoreRecord(u"Ann", 500), ERROR_SUCCESS);
    const std::string before = ReadWhole(FilePath());
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 64;
    const sighandler_t savedHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const LONG result = StoreRecord(u"a name long enough to pass the limit", 600);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedHandler);

    EXPECT_EQ(result, ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadWhole(FilePath()), before);
    EXPECT_EQ(StoredScore(), 500);
    EXPECT_TRUE(Beside(".registry.ini.").empty()) << "the temporary file is removed";
}

TEST_F(RegistryStoreTest, AFullDiskKeepsTheOldRecord)
{
    ASSERT_EQ(StoreRecord(u"Ann", 500), ERROR_SUCCESS);
    const std::string before = ReadWhole(FilePath());
    const std::filesystem::path folder = Folder();
    const std::optional<std::string> report = InMountNamespace([&folder, &before]() -> std::string {
        // A small file system over the folder, holding the record and filled to the brim.
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k,mode=0700") != 0)
            return "unavailable";
        std::ofstream(folder / "registry.ini", std::ios::binary) << before;
        {
            std::ofstream filler(folder / "filler", std::ios::binary);
            const std::string block(4096, 'x');
            for (int count = 0; count < 64 && filler.write(block.data(), block.size()); ++count)
                filler.flush();
        }
        const LONG result = StoreRecord(u"小明", 600);
        std::string report = "result=" + std::to_string(result) + " score=" + std::to_string(StoredScore());
        report += ReadWhole(folder / "registry.ini") == before ? " file=old" : " file=changed";
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            report += " " + name;
        return report;
    });
    if (!report)
        GTEST_SKIP() << "no mount namespace for a small file system here";
    EXPECT_EQ(*report, "result=5 score=500 file=old filler registry.ini");
}

TEST_F(RegistryStoreTest, AReadOnlyFolderDeniesTheWriteAndKeepsTheRecord)
{
    ASSERT_EQ(StoreRecord(u"Ann", 500), ERROR_SUCCESS);
    const std::filesystem::path folder = Folder();
    const std::optional<std::string> report = InMountNamespace([&folder]() -> std::string {
        if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0
            || mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return "unavailable";
        const LONG result = StoreRecord(u"小明", 600);
        return "result=" + std::to_string(result) + " score=" + std::to_string(StoredScore());
    });
    if (!report)
        GTEST_SKIP() << "no mount namespace for a read-only folder here";
    EXPECT_EQ(*report, "result=5 score=500");
    EXPECT_EQ(StoredScore(), 500);
}

// A writer killed inside a write leaves its temporary file. The first read of the folder,
// at start-up, removes one that is an hour old, and keeps a younger one (a write may be
// going on now) and everything else, a link of a temporary file's name included.
TEST_F(RegistryStoreTest, StrayTemporaryFilesGoAtStartOnceAnHourOld)
{
    struct Case {
        const char* name;
        std::string file;
        int ageMinutes;
        bool removed;
    };
    const Case cases[] = {
        { "an old temporary file", ".registry.ini.a1B2c3", 61, true },
        { "a very old temporary file", ".registry.ini.ZZZ999", 60 * 24 * 400, true },
        { "a fresh temporary file", ".registry.ini.d4E5f6", 1, false },
        { "one just under the hour", ".registry.ini.g7H8i9", 58, false },
        { "an old file of another name", ".registry.ini.notes", 120, false },
        { "an old file kept aside", "registry.ini.unreadable-20240101-000000", 120, false },
        { "an old lock file", "Ulvetta.Kolvane.TopUser.lock", 120, false },
    };
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const Case& c : cases) {
        std::ofstream(Folder() / c.file) << "x";
        std::filesystem::last_write_time(Folder() / c.file, now - std::chrono::minutes(c.ageMinutes));
    }
    // An old link of a temporary file's name, to a file outside the folder.
    const std::filesystem::path outside = m_dataHome / "outside";
    std::ofstream(outside) << "kept";
    std::filesystem::create_symlink(outside, Folder() / ".registry.ini.L1nk00");
    const timespec old[2] = { { std::time(nullptr) - 7200, 0 }, { std::time(nullptr) - 7200, 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, (Folder() / ".registry.ini.L1nk00").c_str(), old, AT_SYMLINK_NOFOLLOW), 0);

    EXPECT_EQ(StoredScore(), -1) << "the start-up read";
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(Folder() / c.file), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_symlink(Folder() / ".registry.ini.L1nk00")) << "the link";
    EXPECT_EQ(ReadWhole(outside), "kept");
}

// A named mutex is the flock of a file beside the record: another process that holds it
// keeps a wait out until the time is up, and lets go of it when it ends, killed or not.
TEST_F(RegistryStoreTest, ANamedMutexKeepsOtherProcessesOut)
{
    kolvane_test::MutexHolder holder(u"Kolvane.Test", 1000);
    ASSERT_TRUE(holder.Holds());
    HANDLE mutex = CreateMutex(nullptr, FALSE, u"Kolvane.Test");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(mutex, 100), WAIT_TIMEOUT);
    EXPECT_EQ(ReleaseMutex(mutex), FALSE) << "a wait that timed out owns nothing";
    // The holder is killed in the middle, and a wait already under way gets the mutex.
    EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(ReleaseMutex(mutex), TRUE);
    EXPECT_EQ(CloseHandle(mutex), TRUE);
    EXPECT_TRUE(std::filesystem::is_regular_file(Folder() / "Kolvane.Test.lock"));
    EXPECT_EQ(std::filesystem::file_size(Folder() / "Kolvane.Test.lock"), 0U);
}

// Names that would not make a plain file name beside the record are refused; a lock file
// that is not a plain file (a link, a folder) or a folder that cannot be made fails the
// wait, and nothing outside the folder is touched.
TEST_F(RegistryStoreTest, MutexesThatCannotBeFilesBesideTheRecordFail)
{
    for (const char16_t* name : { u"", u".hidden", u"a/b", u"..", u"a b", u"名字", u"-x" }) {
        std::u16string shown(name);
        SCOPED_TRACE(std::string(shown.begin(), shown.end()));
        EXPECT_EQ(CreateMutex(nullptr, FALSE, name), nullptr);
    }
    EXPECT_EQ(CreateMutex(nullptr, FALSE, nullptr), nullptr);
    EXPECT_EQ(CreateMutex(nullptr, TRUE, u"Kolvane.Test"), nullptr);
    EXPECT_EQ(CreateMutex(nullptr, FALSE, (std::u16string(65, u'x')).c_str()), nullptr);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);

    const std::filesystem::path outside = m_dataHome / "elsewhere";
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        { "a link", [&] { std::filesystem::create_symlink(outside, Folder() / "Kolvane.Test.lock"); } },
        { "a folder", [&] { std::filesystem::create_directory(Folder() / "Kolvane.Test.lock"); } },
        { "a file for the folder",
            [&] {
                std::filesystem::remove_all(Folder());
                std::ofstream(Folder()) << "not a folder";
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(Folder());
        c.arrange();
        HANDLE mutex = CreateMutex(nullptr, FALSE, u"Kolvane.Test");
        ASSERT_NE(mutex, nullptr);
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_FAILED);
        EXPECT_EQ(CloseHandle(mutex), TRUE);
        EXPECT_FALSE(std::filesystem::exists(outside));
    }
}

} // namespace
