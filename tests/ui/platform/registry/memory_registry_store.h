// A registry store in memory, for tests and fuzzers: what it holds, what it has kept
// aside, writes that can be made to fail, locks that another process holds or that cannot
// be had at all, and another process's write right after one of this one's.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/platform/registry/registry_store.h"

namespace portable_test {

class MemoryRegistryStore final : public portable::RegistryStore {
public:
    portable::StoredText Load() override
    {
        ++loads;
        portable::StoredText stored;
        if (unreadable) {
            stored.state = portable::StoredText::State::Unreadable;
        } else if (!text) {
            stored.state = portable::StoredText::State::Missing;
        } else if (text->size() > portable::kMaximumRegistryText) {
            stored.state = portable::StoredText::State::TooLarge;
        } else {
            stored.state = portable::StoredText::State::Read;
            stored.text = *text;
        }
        return stored;
    }

    bool Prepare() override { return writable; }

    bool Replace(std::string_view newText, bool keepOldAside) override
    {
        ++replaces;
        if (!writable || failReplaces)
            return false;
        if (keepOldAside && (text || unreadable))
            keptAside.push_back(text.value_or("(unreadable)"));
        text = std::string(newText);
        unreadable = false;
        if (afterReplace)
            afterReplace(*this);
        return true;
    }

    LockResult Lock(std::string_view name, uint32_t) override
    {
        if (heldElsewhere.contains(std::string(name)))
            return LockResult::TimedOut;
        if (failingLocks.contains(std::string(name)))
            return LockResult::Failed;
        held.insert(std::string(name));
        return LockResult::Taken;
    }

    void Unlock(std::string_view name) override { held.erase(std::string(name)); }

    std::optional<std::string> text; // nothing: no text stored yet
    bool unreadable = false;
    bool writable = true;
    bool failReplaces = false;
    std::vector<std::string> keptAside;
    std::set<std::string> held; // locks taken through this store
    std::set<std::string> heldElsewhere; // locks that a wait never gets
    std::set<std::string> failingLocks; // locks that cannot be had at all
    std::function<void(MemoryRegistryStore&)> afterReplace; // runs after each replace that stored
    int loads = 0;
    int replaces = 0;
};

// Installs a store for the life of this object.
class InstalledStore {
public:
    explicit InstalledStore(portable::RegistryStore& store) { portable::InstallRegistryStore(&store); }
    ~InstalledStore() { portable::InstallRegistryStore(nullptr); }
    InstalledStore(const InstalledStore&) = delete;
    InstalledStore& operator=(const InstalledStore&) = delete;
};

} // namespace portable_test
