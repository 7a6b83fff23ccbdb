// The high-score record and its store: two values of one registry key, read once when the
// game window is built and written when a new record is set.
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
