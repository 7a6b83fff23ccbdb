// The page's language in the program: the page chose it from the browser's languages and
// the address (boot.js) and holds its catalog; the program takes both before its first
// window.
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
    if (length <= 0)
        return;
    std::u16string units(static_cast<size_t>(length), u'\0');
    if (kolvane_page_catalog(units.data(), length) != length)
        return;
    // The language, then pairs of an original and its translation, each ended by a zero.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < units.size()) {
        const size_t end = units.find(u'\0', start);
        parts.push_back(portable::ToUtf8(std::u16string_view(units).substr(start, end - start)));
        start = end + 1;
    }
    if (parts.empty() || parts.front().empty()) {
        portable::SetProgramLanguage({}, {});
        return;
    }
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t index = 1; index + 1 < parts.size(); index += 2)
        entries.emplace_back(std::move(parts[index]), std::move(parts[index + 1]));
    portable::SetProgramLanguage(parts.front(), portable::Catalog::FromEntries(std::move(entries)));
}

} // namespace web_backend
