// The page's language in the program: the page chose it from the browser's languages and
// the address (boot.js) and holds its catalog; the program takes both before its first
// window.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ui/platform/language/catalog.h"
#include "ui/platform/unicode/utf.h"
#include "ui/platform/web/web_backend.h"

namespace web_backend {

void UsePageLanguage()
{
    const int32_t length = kolvane_page_catalog(nullptr, 0);
    std::u16string units(static_cast<size_t>(std::max(length, 0)), u'\0');
    if (length <= 0 || kolvane_page_catalog(units.data(), length) != length)
        return;
    // The language, then pairs of an original and its translation, each ended by a zero.
    std::u16string_view rest(units);
    auto next = [&rest] {
        const size_t end = rest.find(u'\0');
        std::string part = portable::ToUtf8(rest.substr(0, end));
        rest.remove_prefix(end == std::u16string_view::npos ? rest.size() : end + 1);
        return part;
    };
    std::string language = next();
    if (language.empty()) {
        if (!portable::ProgramLanguage().empty())
            portable::SetProgramLanguage({}, {});
        return;
    }
    std::vector<std::pair<std::string, std::string>> entries;
    while (!rest.empty()) {
        std::string original = next();
        entries.emplace_back(std::move(original), next());
    }
    portable::SetProgramLanguage(std::move(language), portable::Catalog::FromEntries(std::move(entries)));
}

} // namespace web_backend
