// The registry's text in the browser: the same key-file text as the Linux program's file,
// kept in the page's IndexedDB, the database kolvane, its object store registry, under the
// key registry.ini (page/storage.js). A read answers the text read last (at first, the one
// the page read while it was parsed) until the lock is asked for, the text is replaced or
// another tab's change is taken: then it asks the browser, so that the reads of one record
// step see one text. A replace is one read-write transaction that has completed when
// Replace returns, so that a read in another tab that starts after it sees the new text. A stored value that is not text, or not valid
// UTF-16 (an unpaired surrogate), cannot be read; one whose UTF-8 is over the limit is too
// large. What cannot be read is kept aside under registry.ini.unreadable-YYYYMMDD-HHMMSS
// (local time, with -2, -3... when taken) in the same transaction as the new text. A browser
// without the database, or that refuses it, reads as unreadable and takes no write: the game
// plays on without a record; a full one takes no write.
//
// A replace stores its text only while what is stored is still what was read last, so that
// a game that could not have the lock never writes over a record that it has not compared
// with its own.
//
// The store's locks are navigator.locks of the page's origin, so that the page's tabs keep
// each other out; a browser without them has no lock to give. Every wait for the browser
// sleeps (Asyncify), and the messages that come meanwhile wait in the page's queue.
#include <string>

#include "ui/platform/registry/registry_store.h"
#include "ui/platform/web/page.h"

namespace portable {

namespace {

constexpr const char* kStorageKey = "registry.ini";

class IndexedDbStore final : public RegistryStore {
public:
    StoredText Load() override
    {
        int32_t length = 0;
        const auto state
            = static_cast<web_backend::StoredState>(kolvane_storage_load(kStorageKey, kMaximumRegistryText, &length));
        StoredText stored;
        switch (state) {
        case web_backend::StoredState::Read:
            stored.state = StoredText::State::Read;
            stored.text.resize(static_cast<size_t>(length));
            kolvane_storage_take(stored.text.data(), length);
            break;
        case web_backend::StoredState::Missing:
            stored.state = StoredText::State::Missing;
            break;
        case web_backend::StoredState::TooLarge:
            stored.state = StoredText::State::TooLarge;
            break;
        case web_backend::StoredState::Unreadable:
        default:
            stored.state = StoredText::State::Unreadable;
            break;
        }
        return stored;
    }

    bool Prepare() override { return kolvane_storage_usable() != 0; }

    bool Replace(std::string_view text, bool keepOldAside) override
    {
        return kolvane_storage_replace(
                   kStorageKey, text.data(), static_cast<int32_t>(text.size()), keepOldAside ? 1 : 0)
            != 0;
    }

    LockResult Lock(std::string_view name, uint32_t waitMilliseconds) override
    {
        switch (
            static_cast<web_backend::StorageLock>(kolvane_storage_lock(std::string(name).c_str(), waitMilliseconds))) {
        case web_backend::StorageLock::Taken:
            return LockResult::Taken;
        case web_backend::StorageLock::TimedOut:
            return LockResult::TimedOut;
        case web_backend::StorageLock::Failed:
        default:
            return LockResult::Failed;
        }
    }

    void Unlock(std::string_view name) override { kolvane_storage_unlock(std::string(name).c_str()); }
};

} // namespace

RegistryStore& DefaultRegistryStore()
{
    static IndexedDbStore store;
    return store;
}

} // namespace portable
