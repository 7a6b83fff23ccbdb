// The registry calls on advapi32: keys and values persist in the real Windows registry.
#include "ui/platform/afx.h"

#include <cstring>
#include <vector>

#include "ui/platform/win32/win32_api.h"

namespace {

// The predefined roots are 32-bit values that Windows sign-extends into a handle; the
// contract keeps them zero-extended, so on 64-bit Windows they are translated here. Any
// other key is a handle that Windows gave out, passed through unchanged.
HKEY ToNativeKey(win::HKEY key)
{
    auto value = reinterpret_cast<uintptr_t>(key);
    if (value >= 0x80000000U && value <= 0x800000FFU)
        return reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(static_cast<uint32_t>(value))));
    return reinterpret_cast<HKEY>(key);
}

win::HKEY FromNativeKey(HKEY key)
{
    return reinterpret_cast<win::HKEY>(key);
}

static_assert(sizeof(DWORD) == sizeof(win::DWORD), "registry sizes and types are 32-bit values");

} // namespace

namespace win {

LONG RegOpenKeyEx(HKEY root, const char16_t* subKey, DWORD options, REGSAM access, HKEY* result)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    ::HKEY opened = nullptr;
    LONG status = RegOpenKeyExW(ToNativeKey(root), win32::Wide(subKey), options, access, &opened);
    *result = status == ERROR_SUCCESS ? FromNativeKey(opened) : nullptr;
    return status;
}

LONG RegCreateKeyEx(HKEY root, const char16_t* subKey, DWORD reserved, const char16_t* className, DWORD options,
    REGSAM access, const void* securityAttributes, HKEY* result, DWORD* disposition)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    ::HKEY created = nullptr;
    ::DWORD nativeDisposition = 0;
    // The access asked for is passed on as it is.
    LONG status = RegCreateKeyExW(ToNativeKey(root), win32::Wide(subKey), reserved,
        const_cast<wchar_t*>(win32::Wide(className)), options, access,
        static_cast<LPSECURITY_ATTRIBUTES>(const_cast<void*>(securityAttributes)), &created, &nativeDisposition);
    *result = status == ERROR_SUCCESS ? FromNativeKey(created) : nullptr;
    if (disposition != nullptr && status == ERROR_SUCCESS)
        *disposition = nativeDisposition;
    return status;
}

LONG RegQueryValueEx(HKEY key, const char16_t* valueName, DWORD* reserved, DWORD* type, void* data, DWORD* size)
{
    if (reserved != nullptr || (data != nullptr && size == nullptr))
        return ERROR_INVALID_PARAMETER;
    ::DWORD storedType = 0;
    ::DWORD storedSize = size != nullptr ? *size : 0;
    LONG status = ERROR_SUCCESS;
    if (data == nullptr) {
        status = RegQueryValueExW(ToNativeKey(key), win32::Wide(valueName), nullptr, &storedType, nullptr,
            size != nullptr ? &storedSize : nullptr);
    } else {
        // Windows leaves the buffer undefined when the value does not fit; reading through a
        // buffer of our own keeps the caller's untouched then.
        std::vector<BYTE> buffer(storedSize);
        status = RegQueryValueExW(ToNativeKey(key), win32::Wide(valueName), nullptr, &storedType,
            buffer.empty() ? nullptr : buffer.data(), &storedSize);
        if (status == ERROR_SUCCESS && storedSize > buffer.size())
            status = ERROR_MORE_DATA;
        if (status == ERROR_SUCCESS && storedSize > 0)
            std::memcpy(data, buffer.data(), storedSize);
    }
    if (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        if (type != nullptr)
            *type = storedType;
        if (size != nullptr)
            *size = storedSize;
    }
    return status;
}

LONG RegSetValueEx(HKEY key, const char16_t* valueName, DWORD reserved, DWORD type, const void* data, DWORD size)
{
    return RegSetValueExW(
        ToNativeKey(key), win32::Wide(valueName), reserved, type, static_cast<const BYTE*>(data), size);
}

LONG RegCloseKey(HKEY key)
{
    return ::RegCloseKey(ToNativeKey(key));
}

} // namespace win
