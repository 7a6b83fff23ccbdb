// The Windows program's language: the first of the user's preferred UI languages that its
// resources are in, else the original, whatever Windows' own choice of a resource would fall
// back to; and the string table in that language. Under wine the user's languages are the
// POSIX locale's, read by gettext's rules, since wine keeps only one of them and takes the C
// locale, where the user asked for none, for US English.
#include "ui/platform/afx.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "res/resource.h"
#include "ui/platform/language/language.h"
#include "ui/platform/win32/dialog_window.h"
#include "ui/platform/win32/win32_api.h"

namespace {

HMODULE Program()
{
    return GetModuleHandleW(nullptr);
}

// A string of the table in one language, read from its block of sixteen: each string is its
// length in units, then its units. Empty when the block or the string is missing.
std::u16string_view StringIn(UINT id, LANGID language)
{
    HRSRC found = FindResourceExW(Program(), RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language);
    HGLOBAL loaded = found != nullptr ? LoadResource(Program(), found) : nullptr;
    const auto* unit = loaded != nullptr ? static_cast<const WORD*>(LockResource(loaded)) : nullptr;
    if (unit == nullptr)
        return {};
    const WORD* end = unit + SizeofResource(Program(), found) / sizeof(WORD);
    for (UINT index = 0; index < id % 16; ++index) {
        if (unit >= end)
            return {};
        unit += 1 + *unit;
    }
    if (unit >= end || unit + 1 + *unit > end)
        return {};
    return { reinterpret_cast<const char16_t*>(unit + 1), *unit };
}

BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found)
{
    reinterpret_cast<std::vector<LANGID>*>(found)->push_back(language);
    return TRUE;
}

bool UnderWine()
{
    HMODULE system = GetModuleHandleW(L"ntdll.dll");
    return system != nullptr && GetProcAddress(system, "wine_get_version") != nullptr;
}

std::vector<std::string> UserLanguages()
{
    if (UnderWine())
        return portable::PosixLanguagePreferences([](const char* name) { return std::getenv(name); });
    ULONG count = 0;
    ULONG size = 0;
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0)
        return {};
    std::wstring names(size, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size))
        return {};
    // The names follow one another, each ended by a zero, the list by another.
    std::vector<std::string> languages;
    for (size_t start = 0; start < names.size() && names[start] != L'\0';) {
        size_t end = names.find(L'\0', start);
        std::string name;
        for (size_t index = start; index < end; ++index)
            name.push_back(static_cast<char>(names[index] < 0x80 ? names[index] : L'?'));
        languages.push_back(name);
        start = end + 1;
    }
    return languages;
}

LANGID ChooseProgramLanguage()
{
    const std::vector<win32::ResourceLanguage> languages = win32::ResourceLanguages();
    auto idOf = [&languages](std::string_view catalog) -> const LANGID* {
        for (const win32::ResourceLanguage& language : languages) {
            if (language.catalog == catalog)
                return &language.id;
        }
        return nullptr;
    };
    const std::string chosen = portable::ChooseLanguage(
        UserLanguages(), [&idOf](std::string_view catalog) { return idOf(catalog) != nullptr; });
    const LANGID* id = idOf(chosen.empty() ? portable::kOriginalLanguage : std::string_view(chosen));
    return id != nullptr ? *id : MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
}

LANGID OriginalLanguage()
{
    return MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
}

// Chosen when first asked for; 0 until then.
LANGID g_programLanguage = 0;

} // namespace

namespace win32 {

std::vector<ResourceLanguage> ResourceLanguages()
{
    std::vector<LANGID> ids;
    EnumResourceLanguagesW(
        Program(), RT_STRING, MAKEINTRESOURCEW(IDS_LANGUAGE / 16 + 1), AddLanguage, reinterpret_cast<LONG_PTR>(&ids));
    std::vector<ResourceLanguage> languages;
    for (LANGID id : ids) {
        std::u16string_view name = StringIn(IDS_LANGUAGE, id);
        languages.push_back({ std::string(name.begin(), name.end()), id });
    }
    return languages;
}

LANGID ProgramLanguage()
{
    if (g_programLanguage == 0)
        g_programLanguage = ChooseProgramLanguage();
    return g_programLanguage;
}

void UseProgramLanguage(LANGID language)
{
    g_programLanguage = language;
}

HRSRC FindProgramResource(const wchar_t* type, UINT id)
{
    HRSRC found = FindResourceExW(Program(), type, MAKEINTRESOURCEW(id), ProgramLanguage());
    return found != nullptr ? found : FindResourceExW(Program(), type, MAKEINTRESOURCEW(id), OriginalLanguage());
}

} // namespace win32

std::u16string_view AfxLoadString(uint32_t stringId)
{
    // A resource's string is not zero-terminated: each is copied once, in the language of
    // the copy, and kept.
    static std::map<std::pair<LANGID, uint32_t>, std::u16string> copies;
    const LANGID language = win32::ProgramLanguage();
    auto copy = copies.find({ language, stringId });
    if (copy == copies.end()) {
        std::u16string_view text = StringIn(stringId, language);
        if (text.empty())
            text = StringIn(stringId, OriginalLanguage());
        copy = copies.emplace(std::make_pair(language, stringId), std::u16string(text)).first;
    }
    return copy->second;
}
