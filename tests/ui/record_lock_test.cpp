// The record's step at the end of a game against a store in memory: with the lock it reads
// again, compares and writes once; kept out by another game it writes nothing; where the
// lock cannot be had at all it writes all the same, reads the record back, and writes again
// over a lower record that came in between, but never over a better one.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tests/ui/platform/registry/memory_registry_store.h"
#include "ui/format.h"
#include "ui/platform/unicode/utf.h"
#include "ui/top_user.h"

namespace {

constexpr const char* kLock = "Ulvetta.Kolvane.TopUser";
constexpr const char* kLockedOut = "kolvane: the new record was not stored: another game kept the record locked\n";
constexpr const char* kWithoutLock
    = "kolvane: the record's lock could not be taken: the new record is stored without it\n";

std::string RecordText(const std::string& name, int32_t score)
{
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<uint32_t>(score));
    return "[HKEY_LOCAL_MACHINE\\Software\\Ulvetta\\Kolvane\\TopUser]\nusername=expand_sz:" + name
        + "\nScores=dword:" + digits + "\n";
}

TopUserRecord Record(const std::u16string& name, int32_t score)
{
    TopUserRecord record {};
    name.copy(record.userName, kNameUnits - 1);
    record.score = score;
    return record;
}

std::string NameOf(const TopUserRecord& record)
{
    return portable::ToUtf8(std::u16string(record.userName, BoundedLength(record.userName, kNameUnits)));
}

TEST(RecordLockTest, TheRecordStepWithAndWithoutTheLock)
{
    using Store = portable_test::MemoryRegistryStore;
    // Another game's write right after this game's first (once), or after every one of
    // them, a point higher each time.
    const auto anotherWrites = [](const std::string& name, int32_t score, bool everyTime) {
        return [name, score, everyTime, done = false](Store& store) mutable {
            if (done)
                return;
            store.text = RecordText(name, score++);
            done = !everyTime;
        };
    };
    struct Case {
        const char* name;
        std::function<void(Store&)> arrange;
        RecordOutcome outcome;
        std::string keptName; // in the store and in the record afterwards
        int32_t keptScore;
        int replaces;
        const char* said;
    };
    const Case cases[] = {
        { "the lock taken, a lower record stored", [](Store&) {}, RecordOutcome::Written, "Bob", 500, 1, "" },
        { "the lock taken, a better record stored", [](Store& store) { store.text = RecordText("Cid", 900); },
            RecordOutcome::Beaten, "Cid", 900, 0, "" },
        { "another game keeps the lock", [](Store& store) { store.heldElsewhere.insert(kLock); }, RecordOutcome::Locked,
            "Ann", 10, 0, kLockedOut },
        { "no lock, a lower record stored", [](Store& store) { store.failingLocks.insert(kLock); },
            RecordOutcome::Written, "Bob", 500, 1, kWithoutLock },
        { "no lock, a better record stored",
            [](Store& store) {
                store.failingLocks.insert(kLock);
                store.text = RecordText("Cid", 900);
            },
            RecordOutcome::Beaten, "Cid", 900, 0, kWithoutLock },
        { "no lock, a lower record comes in between",
            [&](Store& store) {
                store.failingLocks.insert(kLock);
                store.afterReplace = anotherWrites("Dee", 20, false);
            },
            RecordOutcome::Written, "Bob", 500, 2, kWithoutLock },
        { "no lock, a better record comes in between",
            [&](Store& store) {
                store.failingLocks.insert(kLock);
                store.afterReplace = anotherWrites("Eve", 9000, false);
            },
            RecordOutcome::Beaten, "Eve", 9000, 1, kWithoutLock },
        { "no lock, lower records come in between again and again",
            [&](Store& store) {
                store.failingLocks.insert(kLock);
                store.afterReplace = anotherWrites("Dee", 20, true);
            },
            RecordOutcome::Written, "Dee", 24, 5, kWithoutLock },
        { "no lock, a store that takes no write",
            [](Store& store) {
                store.failingLocks.insert(kLock);
                store.failReplaces = true;
            },
            RecordOutcome::Written, "Ann", 10, 1, kWithoutLock },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store store;
        store.text = RecordText("Ann", 10);
        c.arrange(store);
        portable_test::InstalledStore installed(store);
        TopUserRecord record = Record(u"Bob", 500);
        testing::internal::CaptureStderr();
        const RecordOutcome outcome = WriteTopUserIfHigher(&record);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(store.replaces, c.replaces) << "writes tried";
        if (c.outcome == RecordOutcome::Locked) {
            EXPECT_EQ(store.loads, 0) << "kept out, nothing is read";
        }
        EXPECT_EQ(store.text.value_or(""), RecordText(c.keptName, c.keptScore));
        // The record shows what this game wrote, or the better one that stays; kept out of the
        // lock, or by a store that takes nothing, it still holds this game's record.
        const bool ownShown = c.outcome != RecordOutcome::Beaten;
        EXPECT_EQ(NameOf(record), ownShown ? "Bob" : c.keptName);
        EXPECT_EQ(record.score, ownShown ? 500 : c.keptScore);
        EXPECT_TRUE(store.held.empty()) << "every lock taken is let go";
    }
}

} // namespace
