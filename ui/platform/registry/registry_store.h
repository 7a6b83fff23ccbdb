// Where the registry's key-file text is kept: an interface with one implementation per
// platform (a file in the data folder on Linux), so that the registry calls and the
// key-file parser stay the same everywhere. The store also holds the locks that the
// processes sharing it take by name: the contract's named mutexes (named_mutex.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace portable {

// No record comes near this; a larger text is never read whole.
inline constexpr size_t kMaximumRegistryText = 1 << 20;

struct StoredText {
    enum class State {
        Missing, // nothing is stored yet
        Read, // text holds what is stored
        Unreadable, // something is stored but cannot be read (text is empty)
        TooLarge, // what is stored is over kMaximumRegistryText (text is empty)
    };
    State state = State::Missing;
    std::string text;
};

class RegistryStore {
public:
    virtual ~RegistryStore() = default;

    // What is stored now; never more than kMaximumRegistryText is read.
    virtual StoredText Load() = 0;

    // Whether a Replace can be tried at all (on Linux: the folder exists, or has been
    // made, and may be written); false says the registry cannot be changed.
    virtual bool Prepare() = 0;

    // Replaces the stored text with text, all at once: a reader, or a process stopped at
    // any moment, sees the old text or the new one, never a mix or nothing. With
    // keepOldAside, what is stored now is first kept whole under a name of its own that
    // says it could not be read, in whole or in part (on Linux
    // registry.ini.unreadable-YYYYMMDD-HHMMSS beside the file), so that the replace loses
    // nothing. False when the text could not be stored; what was stored is then still
    // there. In the browser the replace is also conditional: it stores the text only while
    // what is stored is still what the last Load read, so that a process that could not
    // have the lock never replaces a text it has not read (and the Loads of one step, from
    // a Lock call to a Replace, read one text).
    virtual bool Replace(std::string_view text, bool keepOldAside) = 0;

    // Takes the lock called name, shared by every process that uses this store (on Linux
    // an flock on kolvane/NAME.lock beside the file; in the browser navigator.locks),
    // waiting at most the time given while another process holds it. TimedOut says that
    // another process held it all that time; Failed, that it cannot be had at all (a file
    // system without locks, a lock file that cannot be made, a browser without locks).
    // name is a valid mutex name (afx.h); the caller never takes a lock that it holds
    // already.
    enum class LockResult { Taken, TimedOut, Failed };
    virtual LockResult Lock(std::string_view name, uint32_t waitMilliseconds) = 0;
    // Lets go of a lock that Lock took.
    virtual void Unlock(std::string_view name) = 0;
};

// The store of this platform, defined by its store source (posix_registry_store.cpp on
// Linux).
RegistryStore& DefaultRegistryStore();

// Linux: the file that the default store keeps, registry.ini in the kolvane folder of
// $XDG_DATA_HOME (~/.local/share when that is unset, empty or not an absolute path).
std::string RegistryFilePath();

// The store that the registry calls use: the default one, unless a test or fuzzer has
// installed another (nullptr goes back to the default). The store must outlive its use.
RegistryStore& CurrentRegistryStore();
void InstallRegistryStore(RegistryStore* store);

} // namespace portable
