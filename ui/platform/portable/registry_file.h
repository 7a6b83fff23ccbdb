// The registry file's content in memory: the keys (groups) and values of
// $XDG_DATA_HOME/kolvane/registry.ini, loaded fresh for every call and written back whole
// and atomically. registry_file.cpp describes the format.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// GLib's key file, declared here so that this header does not bring in glib.h, whose TRUE
// and FALSE macros would clash with the contract's win::TRUE and win::FALSE.
struct _GKeyFile;

namespace portable {

class RegistryFile {
public:
    // For a query: a missing, unreadable or malformed file reads as an empty one.
    static RegistryFile LoadForReading();
    // For a change: a missing or malformed file starts empty (the change replaces what
    // could not be understood); a file that exists but cannot be read answers nothing, so
    // that it is never overwritten blindly.
    static std::optional<RegistryFile> LoadForWriting();

    // A key exists when its group, or a group of a key below it, is in the file.
    bool HasKey(std::string_view path) const;
    void AddKey(std::string_view path);

    // The unescaped "type:data" text of a value, its name matched without regard to case;
    // nothing when the value is missing or its text is not valid UTF-8.
    std::optional<std::string> Value(std::string_view path, std::string_view name) const;
    // Sets a value; an existing value whose name differs only in case keeps its spelling.
    void SetValue(std::string_view path, std::string_view name, std::string_view typedData);

    // Replaces the file with this content atomically, creating the folder (mode 0700)
    // when needed. False when the folder or file cannot be written; the old file is then
    // intact.
    bool Save() const;

private:
    struct KeyFileDeleter {
        void operator()(_GKeyFile* keyFile) const;
    };

    RegistryFile();
    std::optional<std::string> FindName(const std::string& group, std::string_view name) const;

    std::unique_ptr<_GKeyFile, KeyFileDeleter> m_keyFile;
};

// Whether a text can name a key (a group) or a value in the file without changing the
// file's meaning when it is read back.
bool IsStorableKeyPath(std::string_view path);
bool IsStorableValueName(std::string_view name);

} // namespace portable
