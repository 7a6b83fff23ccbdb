// The high-score record and its store: two values of one registry key, read when the game
// window is built and written when a new record is set, unless another game running at the
// same time has stored a better one meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kNameUnits = 64;

// All zero means there is no record yet. userName always holds its terminating zero.
struct TopUserRecord {
    char16_t userName[kNameUnits];
    int32_t score;
};

// Fills record from the registry, keeping what it holds where the registry has nothing.
void ReadTopUser(TopUserRecord* record);
void WriteTopUser(const TopUserRecord* record);

// What became of a new record offered to the registry.
enum class RecordOutcome {
    Written, // it was still the best, and was written (as far as the registry took it)
    Beaten, // the registry held one at least as high by now; record holds that one
    Locked, // another game kept the record's lock: nothing was read or written
};

// Writes record unless the registry holds a record at least as high by now (another game
// may have stored one since this one read the record), and then takes the stored one into
// record. Reading again, comparing and writing hold the record's lock, so that two games
// cannot interleave them; a game that another game keeps out of the lock for two seconds
// writes nothing. Where the lock cannot be had at all, the record is read again, compared
// and written without it. Either says so in one line on standard error.
RecordOutcome WriteTopUserIfHigher(TopUserRecord* record);

// Takes the stored record into record when it is higher; answers whether it was.
bool ReadHigherTopUser(TopUserRecord* record);

// Whether a WM_SETTINGCHANGE section may concern the record: its key, or no key named.
bool MayConcernTopUser(const char16_t* section);
