// The contract's registry calls on the registry file (registry_file.cpp gives the
// format), with the results Windows gives: missing keys and values are
// ERROR_FILE_NOT_FOUND, a buffer too small is ERROR_MORE_DATA with nothing copied, a file
// that cannot be written is ERROR_ACCESS_DENIED.
//
// Stored data, as RegQueryValueEx hands it out: REG_SZ and REG_EXPAND_SZ are the UTF-16LE
// text with its terminating zero unit; REG_DWORD is four bytes, little-endian.
// RegSetValueEx stores a text up to its first zero unit (a fixed-size field passes its
// whole buffer; what follows the zero means nothing), turning unpaired surrogates into
// U+FFFD; other value types than these three are refused with ERROR_INVALID_PARAMETER, as
// are value names the file cannot hold (empty, with = [ ] or control characters, leading
// or trailing blanks, or a leading #).
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_set>

#include "ui/platform/afx.h"
#include "ui/platform/portable/portable.h"
#include "ui/platform/portable/registry_file.h"

namespace win {

struct RegistryKeyObject {
    std::string path; // UTF-8, from the root's name
    REGSAM access = 0;
};

} // namespace win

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

// A stored value as its type and the bytes a query copies out.
struct StoredValue {
    win::DWORD type = win::REG_NONE;
    std::u16string text; // REG_SZ and REG_EXPAND_SZ
    uint32_t number = 0; // REG_DWORD

    win::DWORD Size() const
    {
        return type == win::REG_DWORD ? 4 : static_cast<win::DWORD>((text.size() + 1) * sizeof(char16_t));
    }

    void CopyTo(void* data) const
    {
        auto* bytes = static_cast<uint8_t*>(data);
        if (type == win::REG_DWORD) {
            for (int index = 0; index < 4; ++index)
                bytes[index] = static_cast<uint8_t>(number >> (8 * index));
            return;
        }
        size_t offset = 0;
        for (const char16_t unit : text) {
            bytes[offset++] = static_cast<uint8_t>(unit & 0xFF);
            bytes[offset++] = static_cast<uint8_t>(unit >> 8);
        }
        bytes[offset++] = 0;
        bytes[offset] = 0;
    }
};

std::optional<StoredValue> ParseValue(std::string_view typedData)
{
    const size_t colon = typedData.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string_view type = typedData.substr(0, colon);
    const std::string_view data = typedData.substr(colon + 1);
    StoredValue value;
    if (type == "sz" || type == "expand_sz") {
        value.type = type == "sz" ? win::REG_SZ : win::REG_EXPAND_SZ;
        value.text = portable::FromUtf8(data);
        // A stored size must fit a DWORD; the file's size limit keeps far below that.
        return value;
    }
    if (type == "dword") {
        if (data.size() != 8)
            return std::nullopt;
        for (const char digit : data) {
            uint32_t digitValue = 0;
            if (digit >= '0' && digit <= '9')
                digitValue = static_cast<uint32_t>(digit - '0');
            else if (digit >= 'a' && digit <= 'f')
                digitValue = static_cast<uint32_t>(digit - 'a' + 10);
            else if (digit >= 'A' && digit <= 'F')
                digitValue = static_cast<uint32_t>(digit - 'A' + 10);
            else
                return std::nullopt;
            value.number = (value.number << 4) | digitValue;
        }
        value.type = win::REG_DWORD;
        return value;
    }
    return std::nullopt;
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
    if (path != kLocalMachine && !portable::RegistryFile::LoadForReading().HasKey(path))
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
    if (!portable::IsStorableKeyPath(path))
        return ERROR_INVALID_PARAMETER;
    bool created = false;
    if (path != kLocalMachine) {
        std::optional<portable::RegistryFile> file = portable::RegistryFile::LoadForWriting();
        if (!file)
            return ERROR_ACCESS_DENIED;
        if (!file->HasKey(path)) {
            file->AddKey(path);
            if (!file->Save())
                return ERROR_ACCESS_DENIED;
            created = true;
        }
    }
    if (disposition != nullptr)
        *disposition = created ? kCreatedNewKey : kOpenedExistingKey;
    *result = OpenHandle(std::move(path), access);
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
    const std::optional<std::string> typedData = portable::RegistryFile::LoadForReading().Value(*path, name);
    const std::optional<StoredValue> value = typedData ? ParseValue(*typedData) : std::nullopt;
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
    if (!portable::IsStorableKeyPath(*path) || !portable::IsStorableValueName(name) || (data == nullptr && size > 0))
        return ERROR_INVALID_PARAMETER;

    std::string typedData;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::u16string text;
        for (DWORD offset = 0; offset + 1 < size; offset += 2) {
            const auto unit = static_cast<char16_t>(bytes[offset] | (bytes[offset + 1] << 8));
            if (unit == u'\0')
                break;
            text.push_back(unit);
        }
        typedData = (type == REG_SZ ? "sz:" : "expand_sz:") + portable::ToUtf8(text);
    } else if (type == REG_DWORD) {
        if (size != 4)
            return ERROR_INVALID_PARAMETER;
        const uint32_t number = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8)
            | (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(number));
        typedData = std::string("dword:") + digits;
    } else {
        return ERROR_INVALID_PARAMETER;
    }

    std::optional<portable::RegistryFile> file = portable::RegistryFile::LoadForWriting();
    if (!file)
        return ERROR_ACCESS_DENIED;
    file->SetValue(*path, name, typedData);
    return file->Save() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    if (!IsOpenKey(key))
        return ERROR_INVALID_HANDLE;
    OpenKeys().erase(key);
    delete key;
    return ERROR_SUCCESS;
}

} // namespace win
