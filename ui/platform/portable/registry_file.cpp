// The registry file: where it lives, how it is read and parsed, and how it is replaced.
//
// Format. The file is kolvane/registry.ini in the user's data folder ($XDG_DATA_HOME, or
// ~/.local/share when that is unset, empty or not an absolute path), in GLib key-file
// syntax (GKeyFile): one group per registry key, named by its full path from the root, and
// one line per value, written name=type:data:
//
//     [HKEY_LOCAL_MACHINE\Software\Ulvetta\Kolvane\TopUser]
//     username=expand_sz:小明
//     Scores=dword:fffffffb
//
// The types are sz and expand_sz (REG_SZ and REG_EXPAND_SZ: the text in UTF-8, with
// GKeyFile's escapes for line breaks, tabs, backslashes and leading blanks) and dword
// (REG_DWORD: eight hexadecimal digits, lower case when written, as in .reg files; -5 is
// fffffffb). A key exists when its group, or the group of any key below it, is present.
// Group names match exactly; value names match without regard to case, as on Windows
// (code point by code point after simple upper-casing); a value keeps the spelling it was
// first written with. Comments and anything else the file holds survive a write.
//
// Reading never fails loudly: a missing or unreadable file, one larger than 1 MiB, one
// that holds a NUL byte or that GKeyFile cannot parse reads as empty; a value whose text
// is not valid UTF-8 (checked with g_utf8_validate: such a value is treated as absent, not
// repaired), whose type is unknown or whose data is malformed reads as absent. Escapes
// that GKeyFile does not know are kept as written.
//
// Writing re-reads the file, changes it in memory and replaces it whole: the new content
// goes to a temporary file in the same folder (.registry.ini.XXXXXX, mode 0600), which is
// flushed, synced and renamed over registry.ini, so that a reader sees the old file or the
// new one and never a mix, and an interrupted write leaves the old file intact (at worst
// with a stray temporary file beside it). The folder is created on the first write, mode
// 0700. A file that exists but cannot be read is never replaced (the write fails); one that
// is too large or malformed is replaced by the new content, since nothing in it could be
// kept.
#include "ui/platform/portable/registry_file.h"
#include "ui/platform/portable/portable.h"

// GLib comes after the contract's headers: its TRUE and FALSE macros must not reach
// win_types.h.
#include <glib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace portable {

namespace {

constexpr off_t kMaximumFileSize = 1 << 20;
constexpr const char* kFolderName = "kolvane";
constexpr const char* kFileName = "registry.ini";

enum class ReadOutcome { Read, Missing, Unusable, Unreadable };

std::string DataFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        return dataHome;
    const char* home = std::getenv("HOME");
    std::string base = home != nullptr && home[0] != '\0' ? home : g_get_home_dir();
    return base + "/.local/share";
}

std::string RegistryFolder()
{
    return DataFolder() + "/" + kFolderName;
}

ReadOutcome ReadWholeFile(const std::string& path, std::string* text)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Unreadable;
    struct stat status { };
    ReadOutcome outcome = ReadOutcome::Read;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        outcome = ReadOutcome::Unreadable;
    } else if (status.st_size > kMaximumFileSize) {
        outcome = ReadOutcome::Unusable;
    } else {
        text->clear();
        char buffer[16384];
        while (true) {
            const ssize_t count = read(descriptor, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                outcome = ReadOutcome::Unreadable;
                break;
            }
            if (count == 0)
                break;
            text->append(buffer, static_cast<size_t>(count));
            if (text->size() > static_cast<size_t>(kMaximumFileSize)) {
                outcome = ReadOutcome::Unusable; // it grew while being read
                break;
            }
        }
    }
    close(descriptor);
    return outcome;
}

bool WriteAll(int descriptor, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t count = write(descriptor, data, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        data += count;
        size -= static_cast<size_t>(count);
    }
    return true;
}

bool ReplaceFileAtomically(const std::string& folder, const std::string& path, const char* data, size_t size)
{
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
        return false;
    std::string temporary = folder + "/." + kFileName + ".XXXXXX";
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool written = WriteAll(descriptor, data, size) && fsync(descriptor) == 0;
    written = close(descriptor) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here does not undo the write.
    const int folderDescriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0) {
        fsync(folderDescriptor);
        close(folderDescriptor);
    }
    return true;
}

// Simple upper-casing, code point by code point, as Windows compares value names.
bool EqualIgnoringCase(std::string_view first, std::string_view second)
{
    if (!g_utf8_validate(first.data(), static_cast<gssize>(first.size()), nullptr)
        || !g_utf8_validate(second.data(), static_cast<gssize>(second.size()), nullptr))
        return false;
    const char* a = first.data();
    const char* b = second.data();
    const char* aEnd = a + first.size();
    const char* bEnd = b + second.size();
    while (a < aEnd && b < bEnd) {
        if (g_unichar_toupper(g_utf8_get_char(a)) != g_unichar_toupper(g_utf8_get_char(b)))
            return false;
        a = g_utf8_next_char(a);
        b = g_utf8_next_char(b);
    }
    return a == aEnd && b == bEnd;
}

bool HasControlCharacter(std::string_view text)
{
    for (const char character : text) {
        if (static_cast<unsigned char>(character) < 0x20 || character == 0x7F)
            return true;
    }
    return false;
}

} // namespace

std::string RegistryFilePath()
{
    return RegistryFolder() + "/" + kFileName;
}

bool IsStorableKeyPath(std::string_view path)
{
    return !path.empty() && g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)
        && path.find_first_of("[]") == std::string_view::npos && !HasControlCharacter(path);
}

// GKeyFile trims blanks around names, reads a line that starts with # as a comment, and
// gives = and [ ] their own meanings; such names could not be read back.
bool IsStorableValueName(std::string_view name)
{
    return !name.empty() && g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)
        && name.find_first_of("=[]") == std::string_view::npos && !HasControlCharacter(name) && name.front() != ' '
        && name.back() != ' ' && name.front() != '#';
}

void RegistryFile::KeyFileDeleter::operator()(_GKeyFile* keyFile) const
{
    g_key_file_free(keyFile);
}

RegistryFile::RegistryFile()
    : m_keyFile(g_key_file_new())
{
}

RegistryFile RegistryFile::LoadForReading()
{
    std::optional<RegistryFile> file = LoadForWriting();
    return file ? std::move(*file) : RegistryFile();
}

std::optional<RegistryFile> RegistryFile::LoadForWriting()
{
    std::string text;
    const ReadOutcome outcome = ReadWholeFile(RegistryFilePath(), &text);
    if (outcome == ReadOutcome::Unreadable)
        return std::nullopt;
    RegistryFile file;
    if (outcome != ReadOutcome::Read || text.find('\0') != std::string::npos)
        return file;
    GError* error = nullptr;
    if (!g_key_file_load_from_data(file.m_keyFile.get(), text.data(), text.size(),
            static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS), &error)) {
        g_clear_error(&error);
        return RegistryFile();
    }
    return file;
}

bool RegistryFile::HasKey(std::string_view path) const
{
    gsize count = 0;
    gchar** groups = g_key_file_get_groups(m_keyFile.get(), &count);
    bool found = false;
    for (gsize index = 0; index < count && !found; ++index) {
        const std::string_view group = groups[index];
        found = group == path || (group.size() > path.size() && group.starts_with(path) && group[path.size()] == '\\');
    }
    g_strfreev(groups);
    return found;
}

void RegistryFile::AddKey(std::string_view path)
{
    const std::string group(path);
    if (g_key_file_has_group(m_keyFile.get(), group.c_str()))
        return;
    // GKeyFile makes groups only for values; a placeholder value made and removed at once
    // leaves the empty group behind.
    g_key_file_set_value(m_keyFile.get(), group.c_str(), "placeholder", "");
    g_key_file_remove_key(m_keyFile.get(), group.c_str(), "placeholder", nullptr);
}

std::optional<std::string> RegistryFile::FindName(const std::string& group, std::string_view name) const
{
    gsize count = 0;
    gchar** keys = g_key_file_get_keys(m_keyFile.get(), group.c_str(), &count, nullptr);
    std::optional<std::string> found;
    for (gsize index = 0; index < count && !found; ++index) {
        if (EqualIgnoringCase(keys[index], name))
            found = keys[index];
    }
    g_strfreev(keys);
    return found;
}

std::optional<std::string> RegistryFile::Value(std::string_view path, std::string_view name) const
{
    const std::string group(path);
    const std::optional<std::string> key = FindName(group, name);
    if (!key)
        return std::nullopt;
    GError* error = nullptr;
    gchar* value = g_key_file_get_string(m_keyFile.get(), group.c_str(), key->c_str(), &error);
    g_clear_error(&error);
    if (value == nullptr)
        return std::nullopt;
    std::optional<std::string> text;
    if (g_utf8_validate(value, -1, nullptr))
        text = value;
    g_free(value);
    return text;
}

void RegistryFile::SetValue(std::string_view path, std::string_view name, std::string_view typedData)
{
    const std::string group(path);
    const std::string key = FindName(group, name).value_or(std::string(name));
    g_key_file_set_string(m_keyFile.get(), group.c_str(), key.c_str(), std::string(typedData).c_str());
}

bool RegistryFile::Save() const
{
    gsize size = 0;
    gchar* data = g_key_file_to_data(m_keyFile.get(), &size, nullptr);
    if (data == nullptr)
        return false;
    const bool saved = ReplaceFileAtomically(RegistryFolder(), RegistryFilePath(), data, size);
    g_free(data);
    return saved;
}

} // namespace portable
