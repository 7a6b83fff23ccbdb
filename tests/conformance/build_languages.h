// The languages of this build for the conformance drivers of the portable backends: the
// original's first, then those of po/LINGUAS (KOLVANE_LANGUAGES, separated by blanks), whose
// compiled catalogs lie in KOLVANE_LOCALE_DIR.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "ui/platform/language/catalog.h"

namespace conformance {

inline std::vector<std::string> BuildLanguages()
{
    std::vector<std::string> languages { "" };
    std::istringstream names(KOLVANE_LANGUAGES);
    for (std::string name; names >> name;)
        languages.push_back(name);
    return languages;
}

#ifdef KOLVANE_LOCALE_DIR
// The language's catalog, as the program installs it; a catalog that cannot be read fails.
inline bool UseBuildLanguage(const std::string& language)
{
    if (language.empty()) {
        portable::SetProgramLanguage({}, {});
        return true;
    }
    std::optional<portable::Catalog> catalog
        = portable::ReadCatalog(portable::CatalogPath(KOLVANE_LOCALE_DIR, language));
    if (!catalog)
        return false;
    portable::SetProgramLanguage(language, std::move(*catalog));
    return true;
}
#endif

} // namespace conformance
