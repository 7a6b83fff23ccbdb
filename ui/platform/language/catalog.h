// A language's catalog, as gettext's msgfmt compiles it from po/LANG.po: the translation of
// each original text (its msgid, UTF-8), some in a context; and the catalog of the language
// that the program speaks, which the portable backends translate their texts with. A
// backend that has its catalog installs it before the first window opens.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace portable {

class Catalog {
public:
    Catalog() = default;

    // The catalog in a compiled file (.mo), or none when the bytes are not one: a wrong
    // magic number or revision, or a table or text outside the file. Texts that are not
    // UTF-8, and translations left empty, are left out; of plural forms only the first is kept.
    static std::optional<Catalog> FromMo(std::span<const uint8_t> bytes);
    // A catalog of (msgid, msgstr) pairs; a msgid in a context is the context, the byte 4
    // and the msgid, as in a compiled file.
    static Catalog FromEntries(std::vector<std::pair<std::string, std::string>> entries);

    // The translation of original in context (empty: none), or null when there is none.
    const std::string* Find(std::string_view original, std::string_view context = {}) const;
    bool Empty() const { return m_translations.empty(); }
    size_t Size() const { return m_translations.size(); }

private:
    void Add(std::string original, std::string translation);

    // By their originals, sorted; the first of equal originals counts.
    std::vector<std::pair<std::string, std::string>> m_translations;
};

// The language the program speaks, by its catalog's name (empty for the original texts), and
// its catalog. Installing another one counts as a change (ProgramCatalogChanges), so that
// what was translated with the old one is translated again.
void SetProgramLanguage(std::string language, Catalog catalog);
const std::string& ProgramLanguage();
const Catalog& ProgramCatalog();
uint64_t ProgramCatalogChanges();

// An original text in the program's language: its translation, or the original itself.
std::string_view Translate(std::string_view original, std::string_view context = {});

// Where a folder of compiled catalogs keeps a language's, as gettext keeps them:
// FOLDER/LANG/LC_MESSAGES/kolvane.mo.
std::string CatalogPath(std::string_view folder, std::string_view language);
// The catalog of that file, or none when it cannot be read or is no catalog.
std::optional<Catalog> ReadCatalog(const std::string& path);
// Makes the program speak the first of the player's languages (as ChooseLanguage takes
// them) whose catalog one of the folders has, the first folder first; the original when none
// has one. Answers the language (empty for the original).
std::string UseCatalogsIn(std::span<const std::string> folders, std::span<const std::string> preferences);

} // namespace portable
