// The contract's registry calls on a key file, with the results Windows gives: missing
// keys and values are ERROR_FILE_NOT_FOUND, a buffer too small is ERROR_MORE_DATA with
// nothing copied, a registry that cannot be written is ERROR_ACCESS_DENIED.
//
// Format. The registry is one key file (key_file.cpp gives the syntax) in the platform's
// store (registry_store.h; on Linux $XDG_DATA_HOME/kolvane/registry.ini): one group per
// registry key, named by its full path from the root, and one line per value, written
// name=type:data (registry_value.cpp gives the types):
//
//     [HKEY_LOCAL_MACHINE\Software\Ulvetta\Kolvane\TopUser]
//     username=expand_sz:小明
//     Scores=dword:fffffffb
//
// A key exists when its group, or the group of any key below it, is present. Group names
// match exactly; value names match without regard to case, and a value keeps the
// spelling it was first written with. RegSetValueEx stores a text up to its first zero
// unit (a fixed-size field passes its whole buffer; what follows the zero means nothing);
// other value types than REG_SZ, REG_EXPAND_SZ and REG_DWORD are refused with
// ERROR_INVALID_PARAMETER, as are names the file cannot hold (empty, with = [ ] or
// control characters, leading or trailing blanks, or a leading #).
//
// Reading never fails loudly: a store that is missing, unreadable, too large or not a key
// file reads as empty, and a value whose data is malformed, of an unknown type or not
// valid UTF-8 reads as absent.
//
// Writing. The changes made through one open key are written together when that key is
// closed, in one atomic replace of the whole text, so that a record of several values is
// never stored half (a process stopped before the close stores none of them). Until
// then this process reads its own changes. The first change of a batch loads the stored
// text afresh and asks the store whether it can be written at all; when not, the change
// is refused with ERROR_ACCESS_DENIED. A change through HKEY_LOCAL_MACHINE itself, which
// is never closed, is written at once. The written text is the loaded one with the
// changes in it: everything else the file holds stays as it was, byte for byte. A stored
// text that could not be read is replaced by the changes alone, but never lost: the store
// keeps it aside whole first. So is a readable file in which a change replaces a value
// that could not be read as the value written now (malformed data, or a number where a
// text is written or the other way round): that value may be the only copy of a record
// someone mistyped. A text that would grow past the store's limit is not
// written, and RegCloseKey answers ERROR_ACCESS_DENIED, as it does whenever the write
// fails; what was stored before is then unchanged.
#include <optional>
#include <string>
#include <unordered_set>

#include "ui/platform/afx.h"
#include "ui/platform/registry/key_file.h"
#include "ui/platform/registry/registry_store.h"
#include "ui/platform/registry/registry_value.h"
#include "ui/platform/unicode/utf.h"

namespace win {

struct RegistryKeyObject {
    std::string path; // UTF-8, from the root's name
    REGSAM access = 0;
    bool changed = false; // changes made through this key wait for its close
};

} // namespace win

namespace portable {

namespace {

RegistryStore* g_installedStore = nullptr;

} // namespace

RegistryStore& CurrentRegistryStore()
{
    return g_installedStore != nullptr ? *g_installedStore : DefaultRegistryStore();
}

void InstallRegistryStore(RegistryStore* store)
{
    g_installedStore = store;
}

} // namespace portable

namespace {

constexpr const char* kLocalMachine = "HKEY_LOCAL_MACHINE";
constexpr win::DWORD kCreatedNewKey = 1; // REG_CREATED_NEW_KEY
constexpr win::DWORD kOpenedExistingKey = 2; // REG_OPENED_EXISTING_KEY

// Open keys; a handle that is not in this set is refused rather than followed.
std::unordered_set<win::HKEY>& OpenKeys()
{
    static std::unordered_set<win::HKEY> keys;
    return keys;
}

bool IsOpenKey(win::HKEY key)
{
    return key != nullptr && OpenKeys().contains(key);
}

// The path of a root or open key, or nothing for an invalid handle.
std::optional<std::string> PathOf(win::HKEY key)
{
    if (key == win::HKEY_LOCAL_MACHINE)
        return std::string(kLocalMachine);
    if (IsOpenKey(key))
        return key->path;
    return std::nullopt;
}

std::string JoinPath(const std::string& parent, const char16_t* subKey)
{
    if (subKey == nullptr || subKey[0] == u'\0')
        return parent;
    return parent + "\\" + portable::ToUtf8(subKey);
}

std::string ValueName(const char16_t* name)
{
    return name == nullptr ? std::string() : portable::ToUtf8(name);
}

win::HKEY OpenHandle(std::string path, win::REGSAM access)
{
    auto* key = new win::RegistryKeyObject { std::move(path), access };
    OpenKeys().insert(key);
    return key;
}

// The stored text as a key file; with readable false when something is stored that
// cannot be read as one.
struct LoadedFile {
    portable::KeyFile file;
    bool readable = true;
};

LoadedFile LoadFile()
{
    portable::StoredText stored = portable::CurrentRegistryStore().Load();
    LoadedFile loaded;
    if (stored.state == portable::StoredText::State::Missing)
        return loaded;
    std::optional<portable::KeyFile> parsed;
    if (stored.state == portable::StoredText::State::Read)
        parsed = portable::KeyFile::Parse(stored.text);
    if (parsed)
        loaded.file = std::move(*parsed);
    else
        loaded.readable = false;
    return loaded;
}

// Changes not yet written: the text they apply to, and how many open keys wait to
// write them.
struct Batch {
    portable::KeyFile file;
    bool keepOldAside = false;
    int changedKeys = 0;
};

std::optional<Batch>& PendingBatch()
{
    static std::optional<Batch> batch;
    return batch;
}

// What a query sees: this process's changes, else the stored text read afresh.
class FileForReading {
public:
    FileForReading()
    {
        if (!PendingBatch())
            m_loaded = LoadFile().file;
    }
    const portable::KeyFile& operator*() const { return m_loaded ? *m_loaded : PendingBatch()->file; }
    const portable::KeyFile* operator->() const { return &**this; }

private:
    std::optional<portable::KeyFile> m_loaded;
};

bool HasKey(const portable::KeyFile& file, const std::string& path)
{
    for (const std::string& group : file.GroupNames()) {
        if (group == path || (group.size() > path.size() && group.starts_with(path) && group[path.size()] == '\\'))
            return true;
    }
    return false;
}

// Whether setting name to a value of type would replace a value that the file holds but
// that could not be read as such: data that does not parse, or a number where a text
// goes or the other way round (a slip of the hand, or a file from elsewhere).
bool ReplacesUnreadableValue(
    const portable::KeyFile& file, const std::string& path, const std::string& name, win::DWORD type)
{
    if (!file.HasValue(path, name))
        return false;
    const std::optional<std::string> typedData = file.Value(path, name);
    const std::optional<portable::StoredValue> value = typedData ? portable::ParseValue(*typedData) : std::nullopt;
    return !value || (value->type == win::REG_DWORD) != (type == win::REG_DWORD);
}

// The text to change, loaded at the first change of a batch; nothing when the store
// cannot be written.
portable::KeyFile* BeginChange()
{
    std::optional<Batch>& batch = PendingBatch();
    if (!batch) {
        if (!portable::CurrentRegistryStore().Prepare())
            return nullptr;
        LoadedFile loaded = LoadFile();
        batch = Batch { std::move(loaded.file), !loaded.readable, 0 };
    }
    return &batch->file;
}

win::LONG WriteBatch()
{
    Batch& batch = *PendingBatch();
    const std::string text = batch.file.Text();
    if (text.size() > portable::kMaximumRegistryText
        || !portable::CurrentRegistryStore().Replace(text, batch.keepOldAside))
        return win::ERROR_ACCESS_DENIED;
    // What could not be read is kept aside once; later writes replace the new text.
    batch.keepOldAside = false;
    return win::ERROR_SUCCESS;
}

void EndBatchIfDone()
{
    std::optional<Batch>& batch = PendingBatch();
    if (batch && batch->changedKeys == 0)
        batch.reset();
}

// A change has been made through key: it waits for the key's close, or, made through
// the root, is written at once.
win::LONG FinishChange(win::HKEY key)
{
    if (!IsOpenKey(key)) {
        const win::LONG result = WriteBatch();
        EndBatchIfDone();
        return result;
    }
    if (!key->changed) {
        key->changed = true;
        ++PendingBatch()->changedKeys;
    }
    return win::ERROR_SUCCESS;
}

} // namespace

namespace win {

LONG RegOpenKeyEx(HKEY root, const char16_t* subKey, DWORD, REGSAM access, HKEY* result)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    const std::optional<std::string> parent = PathOf(root);
    if (!parent)
        return ERROR_INVALID_HANDLE;
    std::string path = JoinPath(*parent, subKey);
    // The root always exists; any other key only when the file has it.
    if (path != kLocalMachine && !HasKey(*FileForReading(), path))
        return ERROR_FILE_NOT_FOUND;
    *result = OpenHandle(std::move(path), access);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY root, const char16_t* subKey, DWORD, const char16_t*, DWORD, REGSAM access, const void*,
    HKEY* result, DWORD* disposition)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    const std::optional<std::string> parent = PathOf(root);
    if (!parent)
        return ERROR_INVALID_HANDLE;
    std::string path = JoinPath(*parent, subKey);
    if (path != kLocalMachine && !portable::IsStorableGroupName(path))
        return ERROR_INVALID_PARAMETER;
    const bool created = path != kLocalMachine && !HasKey(*FileForReading(), path);
    if (created) {
        portable::KeyFile* file = BeginChange();
        if (file == nullptr)
            return ERROR_ACCESS_DENIED;
        file->AddGroup(path);
    }
    HKEY key = OpenHandle(std::move(path), access);
    if (created)
        FinishChange(key);
    if (disposition != nullptr)
        *disposition = created ? kCreatedNewKey : kOpenedExistingKey;
    *result = key;
    return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const char16_t* valueName, DWORD* reserved, DWORD* type, void* data, DWORD* size)
{
    const std::optional<std::string> path = PathOf(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    if (reserved != nullptr || (data != nullptr && size == nullptr))
        return ERROR_INVALID_PARAMETER;
    if (IsOpenKey(key) && (key->access & KEY_QUERY_VALUE) == 0)
        return ERROR_ACCESS_DENIED;
    const std::string name = ValueName(valueName);
    if (!portable::IsStorableValueName(name))
        return ERROR_FILE_NOT_FOUND;
    const std::optional<std::string> typedData = FileForReading()->Value(*path, name);
    const std::optional<portable::StoredValue> value = typedData ? portable::ParseValue(*typedData) : std::nullopt;
    if (!value)
        return ERROR_FILE_NOT_FOUND;

    if (type != nullptr)
        *type = value->type;
    const DWORD storedSize = value->Size();
    if (data == nullptr) {
        if (size != nullptr)
            *size = storedSize;
        return ERROR_SUCCESS;
    }
    if (storedSize > *size) {
        *size = storedSize;
        return ERROR_MORE_DATA;
    }
    value->CopyTo(data);
    *size = storedSize;
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const char16_t* valueName, DWORD, DWORD type, const void* data, DWORD size)
{
    const std::optional<std::string> path = PathOf(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    if (IsOpenKey(key) && (key->access & KEY_SET_VALUE) == 0)
        return ERROR_ACCESS_DENIED;
    const std::string name = ValueName(valueName);
    if (!portable::IsStorableGroupName(*path) || !portable::IsStorableValueName(name) || (data == nullptr && size > 0))
        return ERROR_INVALID_PARAMETER;
    const std::optional<std::string> typedData
        = portable::FormatValue(type, static_cast<const uint8_t*>(data), data == nullptr ? 0 : size);
    if (!typedData)
        return ERROR_INVALID_PARAMETER;

    const bool batchWasOpen = PendingBatch().has_value();
    portable::KeyFile* file = BeginChange();
    if (file == nullptr)
        return ERROR_ACCESS_DENIED;
    const bool replacesUnreadable = ReplacesUnreadableValue(*file, *path, name, type);
    if (!file->SetValue(*path, name, *typedData)) {
        if (!batchWasOpen)
            EndBatchIfDone();
        return ERROR_INVALID_PARAMETER;
    }
    if (replacesUnreadable)
        PendingBatch()->keepOldAside = true;
    return FinishChange(key);
}

LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    if (!IsOpenKey(key))
        return ERROR_INVALID_HANDLE;
    LONG result = ERROR_SUCCESS;
    if (key->changed) {
        result = WriteBatch();
        --PendingBatch()->changedKeys;
        EndBatchIfDone();
    }
    OpenKeys().erase(key);
    delete key;
    return result;
}

} // namespace win
