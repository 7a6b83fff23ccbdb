// Names the program uses but never shows, in UTF-8: they are the same in every language,
// so that no translation moves what the program keeps in the registry.
#pragma once

// The framework's registry key for the application's profile (nothing is stored there).
#define TEXT_PROFILE_KEY "应用程序向导生成的本地应用程序"
