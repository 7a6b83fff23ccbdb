// The string table of kolvane.rc for the portable backends, and AfxLoadString on it: each
// text is the original's translation in the program's catalog. A test holds the table equal
// to the resource script.
#include "ui/platform/window_model/string_table.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "res/resource.h"
#include "res/texts.h"
#include "ui/platform/language/catalog.h"
#include "ui/platform/unicode/utf.h"

namespace portable {

const std::vector<StringTableEntry>& StringTable()
{
#define KOLVANE_STRING(id, text)                                                                                       \
    {                                                                                                                  \
        id, text, u"" text                                                                                             \
    }
    static const std::vector<StringTableEntry> table = {
        KOLVANE_STRING(IDS_LANGUAGE, "zh_CN"),
        KOLVANE_STRING(IDS_MESSAGE_CAPTION, TEXT_MESSAGE_CAPTION),
        KOLVANE_STRING(IDS_CONFIRM_EXIT, TEXT_CONFIRM_EXIT),
        KOLVANE_STRING(IDS_CONFIRM_REPLAY, TEXT_CONFIRM_REPLAY),
        KOLVANE_STRING(IDS_LEVEL_UP, TEXT_LEVEL_UP),
        KOLVANE_STRING(IDS_GAME_OVER_RESTART, TEXT_GAME_OVER_RESTART),
        KOLVANE_STRING(IDS_KEEP_LEVEL, TEXT_KEEP_LEVEL),
        KOLVANE_STRING(IDS_EMPTY_NAME, TEXT_EMPTY_NAME),
        KOLVANE_STRING(IDS_SCORE_LINE, TEXT_SCORE_LINE),
        KOLVANE_STRING(IDS_LEVEL_LINE, TEXT_LEVEL_LINE),
        KOLVANE_STRING(IDS_RECORD_LINE, TEXT_RECORD_LINE),
        KOLVANE_STRING(IDS_NO_RECORD_LINE, TEXT_NO_RECORD_LINE),
        KOLVANE_STRING(IDS_NAME_SHORTENED, TEXT_NAME_SHORTENED),
    };
#undef KOLVANE_STRING
    return table;
}

} // namespace portable

std::u16string_view AfxLoadString(uint32_t stringId)
{
    const std::vector<portable::StringTableEntry>& table = portable::StringTable();
    const auto entry = std::find_if(table.begin(), table.end(),
        [stringId](const portable::StringTableEntry& candidate) { return candidate.id == stringId; });
    if (entry == table.end())
        return {};
    // The original speaks its own texts, as they are.
    if (portable::ProgramLanguage().empty())
        return entry->shown;
    // A catalog's texts are made when first asked for. Those of an earlier catalog are kept,
    // so that a text handed out lasts as long as the program, as Windows' string tables do.
    struct Made {
        uint64_t changes = 0;
        std::u16string texts[16];
        std::unique_ptr<Made> earlier;
    };
    static std::unique_ptr<Made> made;
    if (!made || made->changes != portable::ProgramCatalogChanges()) {
        auto fresh = std::make_unique<Made>();
        fresh->changes = portable::ProgramCatalogChanges();
        fresh->earlier = std::move(made);
        made = std::move(fresh);
    }
    std::u16string& text = made->texts[(entry - table.begin()) % 16];
    if (text.empty()) {
        // The table's own language is the catalog's name, not a text to translate.
        text = portable::FromUtf8(entry->id == IDS_LANGUAGE ? std::string_view(portable::ProgramLanguage())
                                                            : portable::Translate(entry->original));
    }
    return text;
}
