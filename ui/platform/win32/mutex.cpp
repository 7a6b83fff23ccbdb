// Named mutexes on the kernel's own: two running copies of the program share one by name.
#include "ui/platform/afx.h"

#include "ui/platform/win32/win32_api.h"

namespace win {

HANDLE CreateMutex(const void* securityAttributes, BOOL initialOwner, const char16_t* name)
{
    return reinterpret_cast<HANDLE>(CreateMutexW(
        static_cast<LPSECURITY_ATTRIBUTES>(const_cast<void*>(securityAttributes)), initialOwner, win32::Wide(name)));
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return ::WaitForSingleObject(reinterpret_cast<::HANDLE>(handle), milliseconds);
}

BOOL ReleaseMutex(HANDLE mutex)
{
    return ::ReleaseMutex(reinterpret_cast<::HANDLE>(mutex));
}

BOOL CloseHandle(HANDLE handle)
{
    return ::CloseHandle(reinterpret_cast<::HANDLE>(handle));
}

} // namespace win
