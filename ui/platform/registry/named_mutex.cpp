// The contract's named mutexes for the backends without a kernel of Windows: a mutex is
// the registry store's lock of that name, so that it is shared by exactly the processes
// that share the store, which are the ones whose writes it must keep apart.
//
// Within the process, ownership is counted per name, as Windows counts it for the one
// thread: every handle of a name sees the same owner, a wait on an owned mutex succeeds at
// once, and the store's lock goes when the last release, or the close of the last handle
// of the name, ends the ownership. A process that ends lets go of its locks with it, so no
// wait here ever answers WAIT_ABANDONED.
#include <map>
#include <string>
#include <unordered_set>

#include "ui/platform/afx.h"
#include "ui/platform/registry/registry_store.h"

namespace win {

struct KernelObject {
    std::string name;
};

} // namespace win

namespace {

constexpr size_t kLongestName = 64;

struct NameState {
    int handles = 0;
    int ownership = 0; // waits not yet released
    portable::RegistryStore* lockedStore = nullptr; // the store that holds the lock
};

std::unordered_set<win::HANDLE>& OpenHandles()
{
    static std::unordered_set<win::HANDLE> handles;
    return handles;
}

std::map<std::string, NameState>& Names()
{
    static std::map<std::string, NameState> names;
    return names;
}

bool IsOpenHandle(win::HANDLE handle)
{
    return handle != nullptr && OpenHandles().contains(handle);
}

bool IsLetterOrDigit(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9');
}

// The name in ASCII, or empty when it is not a valid mutex name: it becomes a file name.
std::string ValidName(const char16_t* name)
{
    if (name == nullptr || !IsLetterOrDigit(name[0]))
        return {};
    std::string valid;
    for (const char16_t* unit = name; *unit != u'\0'; ++unit) {
        if (valid.size() == kLongestName
            || !(IsLetterOrDigit(*unit) || *unit == u'.' || *unit == u'_' || *unit == u'-'))
            return {};
        valid.push_back(static_cast<char>(*unit));
    }
    return valid;
}

void EndOwnership(const std::string& name, NameState& state)
{
    if (state.lockedStore != nullptr)
        state.lockedStore->Unlock(name);
    state.lockedStore = nullptr;
    state.ownership = 0;
}

} // namespace

namespace win {

HANDLE CreateMutex(const void*, BOOL initialOwner, const char16_t* name)
{
    std::string valid = ValidName(name);
    if (valid.empty() || initialOwner != FALSE)
        return nullptr;
    ++Names()[valid].handles;
    auto* handle = new KernelObject { std::move(valid) };
    OpenHandles().insert(handle);
    return handle;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    if (!IsOpenHandle(handle))
        return WAIT_FAILED;
    NameState& state = Names()[handle->name];
    if (state.ownership > 0) {
        ++state.ownership;
        return WAIT_OBJECT_0;
    }
    portable::RegistryStore& store = portable::CurrentRegistryStore();
    switch (store.Lock(handle->name, milliseconds)) {
    case portable::RegistryStore::LockResult::Taken:
        state.ownership = 1;
        state.lockedStore = &store;
        return WAIT_OBJECT_0;
    case portable::RegistryStore::LockResult::TimedOut:
        return WAIT_TIMEOUT;
    case portable::RegistryStore::LockResult::Failed:
    default:
        return WAIT_FAILED;
    }
}

BOOL ReleaseMutex(HANDLE mutex)
{
    if (!IsOpenHandle(mutex))
        return FALSE;
    NameState& state = Names()[mutex->name];
    if (state.ownership == 0)
        return FALSE;
    if (--state.ownership == 0)
        EndOwnership(mutex->name, state);
    return TRUE;
}

BOOL CloseHandle(HANDLE handle)
{
    if (!IsOpenHandle(handle))
        return FALSE;
    auto named = Names().find(handle->name);
    if (--named->second.handles == 0) {
        EndOwnership(named->first, named->second);
        Names().erase(named);
    }
    OpenHandles().erase(handle);
    delete handle;
    return TRUE;
}

} // namespace win
