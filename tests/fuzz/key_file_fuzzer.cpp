// Fuzz target: the key-file reader and writer, the registry value parser, and the registry
// calls that read and write through them, over any stored text.
//
// What must hold: a text that parses is written back byte for byte; every value reads as
// valid UTF-8 and, when its data parses, comes out of RegQueryValueEx with its type and
// exact bytes, never past the buffer, and with nothing copied into a buffer too small; a
// write through the registry calls stores a file that parses, holds the new value and
// every other value as before, and keeps an unreadable text aside whole.
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tests/ui/platform/registry/memory_registry_store.h"
#include "ui/platform/registry/key_file.h"
#include "ui/platform/registry/registry_value.h"
#include "ui/platform/unicode/upper_case.h"
#include "ui/platform/unicode/utf.h"

namespace {

using fuzz::Check;
using portable::KeyFile;

constexpr size_t kMostChecked = 32; // values queried per input, to keep runs fast
constexpr std::string_view kRoot = "HKEY_LOCAL_MACHINE\\";

// A value's bytes as RegQueryValueEx gives them, and its data written back, parse as the
// same value.
void CheckValueRoundTrip(const portable::StoredValue& value)
{
    Check(value.type == win::REG_SZ || value.type == win::REG_EXPAND_SZ || value.type == win::REG_DWORD,
        "a parsed value has a known type");
    std::vector<uint8_t> bytes(value.Size());
    value.CopyTo(bytes.data());
    const std::optional<std::string> written
        = portable::FormatValue(value.type, bytes.data(), static_cast<win::DWORD>(bytes.size()));
    Check(written.has_value(), "a parsed value can be written");
    const std::optional<portable::StoredValue> reread = portable::ParseValue(*written);
    Check(reread.has_value() && reread->type == value.type, "a written value parses with its type");
    std::vector<uint8_t> rereadBytes(reread->Size());
    reread->CopyTo(rereadBytes.data());
    // A text with a zero unit inside is stored up to that unit.
    if (value.type != win::REG_DWORD && value.text.find(u'\0') != std::u16string::npos)
        return;
    Check(rereadBytes == bytes, "a value written back reads as the same bytes");
}

// Queries name in the open key as the game does, with the buffer rules checked against
// what the file holds.
void CheckQuery(win::HKEY key, const std::string& name, const std::optional<portable::StoredValue>& expected)
{
    const std::u16string wideName = portable::FromUtf8(name);
    win::DWORD type = 0xFFFF;
    win::DWORD size = 0;
    const win::LONG sized = win::RegQueryValueEx(key, wideName.c_str(), nullptr, &type, nullptr, &size);
    if (!expected) {
        Check(sized == win::ERROR_FILE_NOT_FOUND, "a value that does not parse is not found");
        return;
    }
    Check(sized == win::ERROR_SUCCESS && size == expected->Size() && type == expected->type,
        "a value's size and type are given");
    std::vector<uint8_t> bytes(expected->Size());
    expected->CopyTo(bytes.data());

    // A buffer one byte short gets nothing, and the size it needs.
    if (size > 0) {
        auto small = std::make_unique<uint8_t[]>(size);
        std::memset(small.get(), 0xA5, size);
        win::DWORD smallSize = size - 1;
        Check(win::RegQueryValueEx(key, wideName.c_str(), nullptr, nullptr, small.get(), &smallSize)
                == win::ERROR_MORE_DATA,
            "a small buffer is refused");
        Check(smallSize == size, "the size needed is given");
        for (win::DWORD index = 0; index < size; ++index)
            Check(small[index] == 0xA5, "nothing is copied into a small buffer");
    }
    // A buffer of the exact size (on the heap, so that a byte past it is caught) gets it all.
    auto exact = std::make_unique<uint8_t[]>(size);
    win::DWORD exactSize = size;
    Check(win::RegQueryValueEx(key, wideName.c_str(), nullptr, nullptr, exact.get(), &exactSize) == win::ERROR_SUCCESS,
        "a buffer of the right size is filled");
    Check(exactSize == size && std::memcmp(exact.get(), bytes.data(), size) == 0, "the bytes are the value's");
}

void CheckQueries(const std::optional<KeyFile>& file)
{
    size_t checked = 0;
    for (const auto& [group, name] : file ? file->ValueNames() : std::vector<std::pair<std::string, std::string>>()) {
        if (checked == kMostChecked)
            break;
        if (!group.starts_with(kRoot) || group.size() == kRoot.size() || !portable::IsValidUtf8(group)
            || !portable::IsStorableValueName(name))
            continue;
        ++checked;
        const std::u16string subKey = portable::FromUtf8(std::string_view(group).substr(kRoot.size()));
        win::HKEY key = nullptr;
        Check(win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, subKey.c_str(), 0, win::KEY_READ, &key) == win::ERROR_SUCCESS,
            "a group in the file opens as a key");
        const std::optional<std::string> typed = file->Value(group, name);
        CheckQuery(key, name, typed ? portable::ParseValue(*typed) : std::nullopt);
        Check(win::RegCloseKey(key) == win::ERROR_SUCCESS, "a key without changes closes");
    }
    if (!file) {
        win::HKEY key = nullptr;
        Check(win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, fuzz::kTopUserKey, 0, win::KEY_READ, &key)
                == win::ERROR_FILE_NOT_FOUND,
            "an unreadable text holds no key");
    }
}

// Whether a value set in group would replace one that the text holds but that does not
// read as a value of its kind (number or text).
bool ReplacesUnreadable(const KeyFile& file, const std::string& group, const std::string& name, bool number)
{
    if (!file.HasValue(group, name))
        return false;
    const std::optional<std::string> typed = file.Value(group, name);
    const std::optional<portable::StoredValue> value = typed ? portable::ParseValue(*typed) : std::nullopt;
    return !value || (value->type == win::REG_DWORD) != number;
}

// Stores a name and a score as the game does, into the record or into the first value
// the file holds, and checks the text stored.
void CheckWrite(const std::string& text, const std::optional<KeyFile>& file, portable_test::MemoryRegistryStore& store)
{
    std::string group = fuzz::kTopUserGroup;
    std::string name = "username";
    if (file) {
        for (const auto& [candidateGroup, candidateName] : file->ValueNames()) {
            if (candidateGroup.starts_with(kRoot) && candidateGroup.size() > kRoot.size()
                && portable::IsStorableGroupName(candidateGroup) && portable::IsStorableValueName(candidateName)
                && !portable::EqualIgnoringCase(candidateName, "Encoding")
                && !portable::EqualIgnoringCase(candidateName, "Scores")) {
                group = candidateGroup;
                name = candidateName;
                break;
            }
        }
    }
    const std::u16string subKey = portable::FromUtf8(std::string_view(group).substr(kRoot.size()));
    const std::u16string wideName = portable::FromUtf8(name);
    char16_t field[64] = {};
    const std::u16string newName = portable::FromUtf8(text.substr(0, 40));
    newName.copy(field, 63);
    const int32_t score = static_cast<int32_t>(text.size());

    win::HKEY key = nullptr;
    Check(win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE, subKey.c_str(), 0, nullptr, win::REG_OPTION_NON_VOLATILE,
              win::KEY_ALL_ACCESS, nullptr, &key, nullptr)
            == win::ERROR_SUCCESS,
        "the key is created or opened");
    Check(win::RegSetValueEx(key, wideName.c_str(), 0, win::REG_EXPAND_SZ, field, sizeof field) == win::ERROR_SUCCESS,
        "the name is set");
    Check(win::RegSetValueEx(key, u"Scores", 0, win::REG_DWORD, &score, sizeof score) == win::ERROR_SUCCESS,
        "the score is set");
    Check(win::RegCloseKey(key) == win::ERROR_SUCCESS, "the change is written at the close");

    Check(store.text.has_value(), "a text is stored");
    const std::optional<KeyFile> stored = KeyFile::Parse(*store.text);
    Check(stored.has_value(), "the stored text is a key file");
    const std::optional<std::string> expectedName
        = portable::FormatValue(win::REG_EXPAND_SZ, reinterpret_cast<const uint8_t*>(field), sizeof field);
    Check(stored->Value(group, name) == expectedName, "the new value reads back");
    if (file) {
        Check(store.keptAside.size()
                == (ReplacesUnreadable(*file, group, name, false) || ReplacesUnreadable(*file, group, "Scores", true)
                        ? 1U
                        : 0U),
            "a readable text is kept aside only when a value that did not read is replaced");
        Check(store.keptAside.empty() || store.keptAside[0] == text, "a text kept aside is kept whole");
        size_t checked = 0;
        for (const auto& [otherGroup, otherName] : file->ValueNames()) {
            if (++checked > kMostChecked)
                break;
            if (otherGroup == group
                && (portable::EqualIgnoringCase(otherName, name) || portable::EqualIgnoringCase(otherName, "Scores")))
                continue;
            Check(stored->Value(otherGroup, otherName) == file->Value(otherGroup, otherName),
                "every other value stays as it was");
        }
    } else {
        Check(store.keptAside.size() == 1 && store.keptAside[0] == text, "an unreadable text is kept aside whole");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<KeyFile> file = KeyFile::Parse(text);
    if (file) {
        Check(file->Text() == text, "a parsed text is written back byte for byte");
        size_t checked = 0;
        for (const auto& [group, name] : file->ValueNames()) {
            if (++checked > kMostChecked)
                break;
            const std::optional<std::string> value = file->Value(group, name);
            if (!value)
                continue;
            Check(portable::IsValidUtf8(*value), "a value reads as valid UTF-8");
            if (const std::optional<portable::StoredValue> parsed = portable::ParseValue(*value))
                CheckValueRoundTrip(*parsed);
        }
    }

    portable_test::MemoryRegistryStore store;
    store.text = text;
    portable_test::InstalledStore installed(store);
    CheckQueries(file);
    CheckWrite(text, file, store);
    return 0;
}
