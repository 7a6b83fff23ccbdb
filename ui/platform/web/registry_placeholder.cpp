// TEMPORARY (not to be committed): no registry until the key-file store lands.
#include "ui/platform/afx.h"
namespace win {
LONG RegOpenKeyEx(HKEY, const char16_t*, DWORD, REGSAM, HKEY*)
{
    return ERROR_FILE_NOT_FOUND;
}
LONG RegCreateKeyEx(HKEY, const char16_t*, DWORD, const char16_t*, DWORD, REGSAM, const void*, HKEY*, DWORD*)
{
    return ERROR_ACCESS_DENIED;
}
LONG RegQueryValueEx(HKEY, const char16_t*, DWORD*, DWORD*, void*, DWORD*)
{
    return ERROR_FILE_NOT_FOUND;
}
LONG RegSetValueEx(HKEY, const char16_t*, DWORD, DWORD, const void*, DWORD)
{
    return ERROR_ACCESS_DENIED;
}
LONG RegCloseKey(HKEY)
{
    return ERROR_SUCCESS;
}
} // namespace win
