// What the fuzz targets share: a check that stops the run with a message (libFuzzer keeps
// the input that broke it), and the registry calls on an in-memory store.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/platform/afx.h"

namespace fuzz {

inline void Check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// The registry key of the record, and the full group name it has in the key file.
inline constexpr const char16_t* kTopUserKey = u"Software\\Ulvetta\\Kolvane\\TopUser";
inline constexpr const char* kTopUserGroup = "HKEY_LOCAL_MACHINE\\Software\\Ulvetta\\Kolvane\\TopUser";

} // namespace fuzz
