// Which language the program speaks: the first of the player's languages that it has a
// catalog for, by the rules that every platform shares; and the player's languages as
// gettext reads them from the environment. A leaf, built on every platform.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace portable {

// The language of the original texts, as a catalog would be named.
inline constexpr std::string_view kOriginalLanguage = "zh_CN";

// The catalog to use for a player who prefers the languages given, the first first: the
// first of them for which hasCatalog answers true, or an empty name for the original texts.
// A preference is a POSIX locale name (en_GB.UTF-8, zh_TW, de) or a language tag (en-GB,
// zh-Hant-TW, as Windows and browsers name them), in any case. For one preference the
// candidates are, in turn, its language with its region (en_GB) and its language alone (en),
// as gettext tries them; Chinese in traditional characters (the Hant script, or Taiwan, Hong
// Kong or Macao without a script) tries zh_TW after its own region. Simplified Chinese (zh,
// zh_CN, zh_SG, zh-Hans) is the original's language, and so is C: either ends the search
// with the original, as does a list with no language the program has.
std::string ChooseLanguage(
    std::span<const std::string> preferences, const std::function<bool(std::string_view catalog)>& hasCatalog);

// The player's languages as gettext's rules give them on a POSIX system, from the
// environment variable that variable reads (null or empty when unset): the locale of the
// messages is LC_ALL, else LC_MESSAGES, else LANG; in the C locale (none of them set, or C
// or POSIX) the player asked for no language and the list is empty; otherwise LANGUAGE, a
// list separated by colons, when it is set, else the locale alone.
std::vector<std::string> PosixLanguagePreferences(const std::function<const char*(const char* name)>& variable);

} // namespace portable
