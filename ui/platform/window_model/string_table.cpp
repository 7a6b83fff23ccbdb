// The string table of kolvane.rc for the portable backends, and AfxLoadString on it: each
// text is the original's translation in the program's catalog. A test holds the table equal
// to the resource script.
#include "ui/platform/window_model/string_table.h"

#include <map>
#include <string>
#include <vector>

#include "res/resource.h"
#include "res/texts.h"
#include "ui/platform/language/catalog.h"
#include "ui/platform/language/language.h"
#include "ui/platform/unicode/utf.h"

namespace portable {

const std::vector<StringTableEntry>& StringTable()
{
    static const std::vector<StringTableEntry> table = {
        { IDS_LANGUAGE, kOriginalLanguage.data() },
        { IDS_MESSAGE_CAPTION, TEXT_MESSAGE_CAPTION },
        { IDS_CONFIRM_EXIT, TEXT_CONFIRM_EXIT },
        { IDS_CONFIRM_REPLAY, TEXT_CONFIRM_REPLAY },
        { IDS_LEVEL_UP, TEXT_LEVEL_UP },
        { IDS_GAME_OVER_RESTART, TEXT_GAME_OVER_RESTART },
        { IDS_KEEP_LEVEL, TEXT_KEEP_LEVEL },
        { IDS_EMPTY_NAME, TEXT_EMPTY_NAME },
        { IDS_SCORE_LINE, TEXT_SCORE_LINE },
        { IDS_LEVEL_LINE, TEXT_LEVEL_LINE },
        { IDS_RECORD_LINE, TEXT_RECORD_LINE },
        { IDS_NO_RECORD_LINE, TEXT_NO_RECORD_LINE },
        { IDS_NAME_SHORTENED, TEXT_NAME_SHORTENED },
    };
    return table;
}

} // namespace portable

std::u16string_view AfxLoadString(uint32_t stringId)
{
    // The texts of one catalog, made when first asked for. Those of an earlier catalog stay,
    // so that a text handed out lasts as long as the program, as Windows' string tables do.
    static std::map<std::pair<uint64_t, uint32_t>, std::u16string> made;
    const auto key = std::make_pair(portable::ProgramCatalogChanges(), stringId);
    if (auto found = made.find(key); found != made.end())
        return found->second;
    for (const portable::StringTableEntry& entry : portable::StringTable()) {
        if (entry.id != stringId)
            continue;
        // The table's own language is the catalog's name, not a text to translate.
        std::string_view text = portable::Translate(entry.original);
        if (entry.id == IDS_LANGUAGE && !portable::ProgramLanguage().empty())
            text = portable::ProgramLanguage();
        return made.emplace(key, portable::FromUtf8(text)).first->second;
    }
    return {};
}
