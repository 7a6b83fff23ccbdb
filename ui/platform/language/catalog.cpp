// Compiled catalogs read, and the program's catalog. A compiled file starts with its magic
// number (in the byte order it was written in), the revision, the number of texts and the
// places of the two tables of (length, offset) pairs, the originals' and the translations'.
#include "ui/platform/language/catalog.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "ui/platform/language/language.h"
#include "ui/platform/unicode/utf.h"

namespace portable {

namespace {

constexpr uint32_t kMagic = 0x950412DE;
constexpr uint32_t kSwappedMagic = 0xDE120495;
constexpr char kContextSeparator = '\x04';
// No catalog of ours comes near this; a larger file is not read.
constexpr std::streamoff kLargestCatalog = 16 * 1024 * 1024;

class MoReader {
public:
    MoReader(std::span<const uint8_t> bytes, bool swapped)
        : m_bytes(bytes)
        , m_swapped(swapped)
    {
    }

    std::optional<uint32_t> Word(uint64_t offset) const
    {
        if (offset + 4 > m_bytes.size())
            return std::nullopt;
        const uint8_t* at = m_bytes.data() + offset;
        if (m_swapped)
            return (uint32_t { at[0] } << 24) | (uint32_t { at[1] } << 16) | (uint32_t { at[2] } << 8) | at[3];
        return (uint32_t { at[3] } << 24) | (uint32_t { at[2] } << 16) | (uint32_t { at[1] } << 8) | at[0];
    }

    // The text that the table entry at offset describes: its length, then its place.
    std::optional<std::string_view> Text(uint64_t entry) const
    {
        const std::optional<uint32_t> length = Word(entry);
        const std::optional<uint32_t> place = Word(entry + 4);
        if (!length || !place || uint64_t { *place } + *length > m_bytes.size())
            return std::nullopt;
        return std::string_view(reinterpret_cast<const char*>(m_bytes.data()) + *place, *length);
    }

private:
    std::span<const uint8_t> m_bytes;
    bool m_swapped;
};

std::string Key(std::string_view original, std::string_view context)
{
    if (context.empty())
        return std::string(original);
    std::string key;
    key.reserve(context.size() + 1 + original.size());
    key.append(context).push_back(kContextSeparator);
    key.append(original);
    return key;
}

struct ProgramState {
    std::string language;
    Catalog catalog;
    uint64_t changes = 0;
};

ProgramState& Program()
{
    static ProgramState state;
    return state;
}

} // namespace

std::optional<Catalog> Catalog::FromMo(std::span<const uint8_t> bytes)
{
    const std::optional<uint32_t> magic = MoReader(bytes, false).Word(0);
    if (!magic || (*magic != kMagic && *magic != kSwappedMagic))
        return std::nullopt;
    const MoReader reader(bytes, *magic == kSwappedMagic);
    const std::optional<uint32_t> revision = reader.Word(4);
    const std::optional<uint32_t> count = reader.Word(8);
    const std::optional<uint32_t> originals = reader.Word(12);
    const std::optional<uint32_t> translations = reader.Word(16);
    // Revisions 0 and 1 share this layout; 1 only adds system-dependent texts after it.
    if (!revision || (*revision >> 16) > 1 || !count || !originals || !translations)
        return std::nullopt;
    if (uint64_t { *originals } + uint64_t { *count } * 8 > bytes.size()
        || uint64_t { *translations } + uint64_t { *count } * 8 > bytes.size())
        return std::nullopt;

    Catalog catalog;
    for (uint32_t index = 0; index < *count; ++index) {
        const std::optional<std::string_view> original = reader.Text(*originals + uint64_t { index } * 8);
        const std::optional<std::string_view> translation = reader.Text(*translations + uint64_t { index } * 8);
        if (!original || !translation)
            return std::nullopt;
        // The header (the empty msgid) says nothing to translate with; a plural's forms are
        // separated by zero bytes, and the singular comes first.
        const std::string_view singular = original->substr(0, original->find('\0'));
        const std::string_view first = translation->substr(0, translation->find('\0'));
        if (singular.empty() || first.empty() || !IsValidUtf8(singular) || !IsValidUtf8(first))
            continue;
        catalog.Add(std::string(singular), std::string(first));
    }
    return catalog;
}

void Catalog::Add(std::string original, std::string translation)
{
    const auto place = std::lower_bound(m_translations.begin(), m_translations.end(), original,
        [](const std::pair<std::string, std::string>& entry, const std::string& key) { return entry.first < key; });
    if (place != m_translations.end() && place->first == original)
        return;
    m_translations.emplace(place, std::move(original), std::move(translation));
}

Catalog Catalog::FromEntries(std::vector<std::pair<std::string, std::string>> entries)
{
    Catalog catalog;
    for (auto& [original, translation] : entries) {
        if (!original.empty() && !translation.empty())
            catalog.Add(std::move(original), std::move(translation));
    }
    return catalog;
}

const std::string* Catalog::Find(std::string_view original, std::string_view context) const
{
    if (m_translations.empty())
        return nullptr;
    const std::string key = Key(original, context);
    const auto found = std::lower_bound(m_translations.begin(), m_translations.end(), key,
        [](const std::pair<std::string, std::string>& entry, const std::string& wanted) {
            return entry.first < wanted;
        });
    return found != m_translations.end() && found->first == key ? &found->second : nullptr;
}

void SetProgramLanguage(std::string language, Catalog catalog)
{
    ProgramState& state = Program();
    state.language = std::move(language);
    state.catalog = std::move(catalog);
    ++state.changes;
}

const std::string& ProgramLanguage()
{
    return Program().language;
}

const Catalog& ProgramCatalog()
{
    return Program().catalog;
}

uint64_t ProgramCatalogChanges()
{
    return Program().changes;
}

std::string_view Translate(std::string_view original, std::string_view context)
{
    const std::string* translation = Program().catalog.Find(original, context);
    return translation != nullptr ? std::string_view(*translation) : original;
}

std::string CatalogPath(std::string_view folder, std::string_view language)
{
    std::string path(folder);
    path.append("/").append(language).append("/LC_MESSAGES/kolvane.mo");
    return path;
}

std::optional<Catalog> ReadCatalog(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return std::nullopt;
    const std::streamoff size = file.tellg();
    if (size <= 0 || size > kLargestCatalog)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
        return std::nullopt;
    return Catalog::FromMo(bytes);
}

std::string UseCatalogsIn(std::span<const std::string> folders, std::span<const std::string> preferences)
{
    std::optional<Catalog> found;
    const std::string language = ChooseLanguage(preferences, [&](std::string_view candidate) {
        for (const std::string& folder : folders) {
            found = ReadCatalog(CatalogPath(folder, candidate));
            if (found)
                return true;
        }
        return false;
    });
    SetProgramLanguage(language, language.empty() ? Catalog() : std::move(*found));
    return language;
}

} // namespace portable
