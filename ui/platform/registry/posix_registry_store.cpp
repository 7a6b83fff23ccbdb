// The registry's text in a file on Linux: $XDG_DATA_HOME/kolvane/registry.ini, read with
// a bound, replaced atomically, and never lost when it cannot be read.
//
// Where: $XDG_DATA_HOME, or ~/.local/share when that is unset, empty or not an absolute
// path ($HOME, else the home folder of the user's account).
//
// Reading follows a symbolic link. Only a regular file is read; anything else at the
// file's place (a folder, a pipe, a socket, a device, a link that leads nowhere), or a
// file that cannot be opened or read, is unreadable; a file over 1 MiB is too large and
// is not read. A pipe is opened without waiting for a writer.
//
// Writing: the new text goes to a temporary file in the same folder
// (.registry.ini.XXXXXX, mode 0600), which is written, flushed to the disk and renamed
// over registry.ini; the folder is then flushed as well, so that after a crash or a power
// cut the file holds the old text or the new one. A write stopped half-way leaves the old
// file intact, at worst with a stray temporary file beside it. The folder is made on the
// first write or lock, mode 0700; nothing outside it is ever written.
//
// What must not be lost is kept aside before the rename, under a new name in the same
// folder: a file that could not be read as the registry (registry.ini.unreadable-
// YYYYMMDD-HHMMSS, local time, with -2, -3... when that name is taken), whatever its
// kind, and a symbolic link (registry.ini.link-YYYYMMDD-HHMMSS). The rename that puts the
// new file in place replaces a link itself, never what it points to; the link is kept,
// still pointing where it did, and the new file starts from the text read through it, so
// the record and everything else it held carry over. Writing through the link instead
// would mean a temporary file beside its target, outside the data folder.
//
// Stray temporary files: a writer killed inside a write leaves its temporary file. The
// first read of a folder in a process (at start-up) removes those older than an hour, far
// longer than any write takes; a younger one may belong to a write going on now.
//
// Locks: the lock NAME is an flock on the file NAME.lock in the same folder (made empty,
// mode 0600, never through a link, and never removed, since removing a lock file while
// another process waits on it would give two owners). The kernel lets go of it when its
// process ends, however it ends. A wait tries again every few milliseconds until its time
// is up, so that it never blocks for longer than asked.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ui/platform/registry/registry_store.h"

namespace portable {

namespace {

constexpr const char* kFolderName = "kolvane";
constexpr const char* kFileName = "registry.ini";
// mkostemp's six characters after the file's name: letters and digits.
constexpr size_t kTemporarySuffix = 6;
constexpr time_t kStrayAfterSeconds = 60 * 60;
constexpr auto kLockRetry = std::chrono::milliseconds(5);

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return home;
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr)
        return found->pw_dir;
    return "/";
}

std::string DataFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        return dataHome;
    return HomeFolder() + "/.local/share";
}

std::string RegistryFolder()
{
    return DataFolder() + "/" + kFolderName;
}

// mkdir -p: each missing folder is made with mode 0700.
bool MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (!prefix.empty() && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat status { };
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

StoredText::State ReadBounded(int descriptor, std::string* text)
{
    struct stat status { };
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return StoredText::State::Unreadable;
    if (status.st_size > static_cast<off_t>(kMaximumRegistryText))
        return StoredText::State::TooLarge;
    char buffer[16384];
    while (true) {
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return StoredText::State::Unreadable;
        if (count == 0)
            return StoredText::State::Read;
        text->append(buffer, static_cast<size_t>(count));
        if (text->size() > kMaximumRegistryText)
            return StoredText::State::TooLarge; // it grew while being read
    }
}

bool WriteAll(int descriptor, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t count = write(descriptor, data.data(), data.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(count));
    }
    return true;
}

void SyncFolder(const std::string& folder)
{
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

std::string TimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    char text[32] = "00000000-000000";
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Gives the entry at path a second name, aside, without replacing anything already
// there. A hard link keeps the file at its place until the rename replaces it; where no
// hard link can be made (a folder, or a file system without them) the entry is moved.
bool LinkOrMoveAside(const std::string& path, const std::string& aside)
{
    if (linkat(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), 0) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot refuse to replace: the name was free a moment ago.
    struct stat status { };
    if (lstat(aside.c_str(), &status) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(path.c_str(), aside.c_str()) == 0;
}

bool KeepAside(const std::string& path, const char* reason)
{
    const std::string base = path + "." + reason + "-" + TimeStamp();
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (LinkOrMoveAside(path, aside))
            return true;
        if (errno != EEXIST && errno != ENOTEMPTY)
            return false;
    }
    return false;
}

// Whether name is one that Replace gives its temporary file: .registry.ini.XXXXXX.
bool IsTemporaryName(std::string_view name)
{
    const std::string prefix = std::string(".") + kFileName + ".";
    if (name.size() != prefix.size() + kTemporarySuffix || !name.starts_with(prefix))
        return false;
    for (const char character : name.substr(prefix.size())) {
        const bool letterOrDigit = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')
            || (character >= '0' && character <= '9');
        if (!letterOrDigit)
            return false;
    }
    return true;
}

// Removes the temporary files of writes that were stopped inside a write, an hour ago or
// more. Only regular files of the temporary files' names go; a link is never followed.
void RemoveStrayTemporaryFiles(const std::string& folder)
{
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return;
    const time_t strayBefore = std::time(nullptr) - kStrayAfterSeconds;
    while (const dirent* entry = readdir(directory)) {
        if (!IsTemporaryName(entry->d_name))
            continue;
        struct stat status { };
        if (fstatat(dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)
            && status.st_mtime <= strayBefore)
            unlinkat(dirfd(directory), entry->d_name, 0);
    }
    closedir(directory);
}

// Opens the lock file, making the folder and the file when missing.
int OpenLockFile(const std::string& folder, std::string_view name)
{
    if (!MakeFolders(folder))
        return -1;
    const std::string path = folder + "/" + std::string(name) + ".lock";
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (descriptor < 0)
        return -1;
    struct stat status { };
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

class PosixRegistryStore final : public RegistryStore {
public:
    StoredText Load() override
    {
        StoredText stored;
        const std::string path = RegistryFilePath();
        const std::string folder = RegistryFolder();
        if (folder != m_tidiedFolder) {
            RemoveStrayTemporaryFiles(folder);
            m_tidiedFolder = folder;
        }
        struct stat status { };
        if (lstat(path.c_str(), &status) != 0) {
            stored.state = errno == ENOENT ? StoredText::State::Missing : StoredText::State::Unreadable;
            return stored;
        }
        const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (descriptor < 0) {
            stored.state = StoredText::State::Unreadable;
            return stored;
        }
        stored.state = ReadBounded(descriptor, &stored.text);
        close(descriptor);
        if (stored.state != StoredText::State::Read)
            stored.text.clear();
        return stored;
    }

    bool Prepare() override
    {
        const std::string folder = RegistryFolder();
        return MakeFolders(folder) && access(folder.c_str(), W_OK | X_OK) == 0;
    }

    bool Replace(std::string_view text, bool keepOldAside) override
    {
        const std::string folder = RegistryFolder();
        const std::string path = RegistryFilePath();
        if (!MakeFolders(folder))
            return false;
        std::string temporary = folder + "/." + kFileName + ".XXXXXX";
        const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
        if (descriptor < 0)
            return false;
        bool written = WriteAll(descriptor, text) && fsync(descriptor) == 0;
        written = close(descriptor) == 0 && written;

        struct stat status { };
        const bool present = lstat(path.c_str(), &status) == 0;
        if (written && present && (keepOldAside || S_ISLNK(status.st_mode)))
            written = KeepAside(path, S_ISLNK(status.st_mode) ? "link" : "unreadable");
        if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
            unlink(temporary.c_str());
            return false;
        }
        SyncFolder(folder);
        return true;
    }

    LockResult Lock(std::string_view name, uint32_t waitMilliseconds) override
    {
        const int descriptor = OpenLockFile(RegistryFolder(), name);
        if (descriptor < 0)
            return LockResult::Failed;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
        while (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            const auto now = std::chrono::steady_clock::now();
            if (error != EWOULDBLOCK || now >= deadline) {
                close(descriptor);
                return error == EWOULDBLOCK ? LockResult::TimedOut : LockResult::Failed;
            }
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kLockRetry, deadline - now));
        }
        m_locks[std::string(name)] = descriptor;
        return LockResult::Taken;
    }

    void Unlock(std::string_view name) override
    {
        auto held = m_locks.find(std::string(name));
        if (held == m_locks.end())
            return;
        // Closing the only descriptor of the open file lets go of its lock.
        close(held->second);
        m_locks.erase(held);
    }

private:
    std::string m_tidiedFolder; // the folder whose stray files are gone
    std::map<std::string, int> m_locks; // descriptors of the lock files held
};

} // namespace

std::string RegistryFilePath()
{
    return RegistryFolder() + "/" + kFileName;
}

RegistryStore& DefaultRegistryStore()
{
    static PosixRegistryStore store;
    return store;
}

} // namespace portable
