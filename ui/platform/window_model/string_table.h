// The string table of kolvane.rc for the backends that keep it themselves: each id of
// res/resource.h with its original text, which AfxLoadString translates into the program's
// language.
#pragma once

#include <cstdint>
#include <vector>

namespace portable {

struct StringTableEntry {
    uint32_t id;
    const char* original; // UTF-8, as the catalogs know it
    const char16_t* shown; // the same in UTF-16, as the program speaks it in the original
};
const std::vector<StringTableEntry>& StringTable();

} // namespace portable
