// Two processes store records in a loop at once, as two games would: each round starts
// from the record read at its start and offers a score above it some moments later, when
// the other may have stored a better one. The stored score only ever rises, as the test
// process sees it while it watches and as each racer sees it, every record read is whole,
// and the best score either racer stored is the one that stays.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "ui/format.h"
#include "window_test_support.h"

// The sanitizer build runs fewer rounds unless KOLVANE_RACE_ROUNDS says otherwise.
#ifndef KOLVANE_DEFAULT_RACE_ROUNDS
#define KOLVANE_DEFAULT_RACE_ROUNDS 1000
#endif

namespace {

class RecordRaceTest : public window_test::WindowTest { };

using window_test::NumberedName;

bool IsWhole(const TopUserRecord& record)
{
    const std::u16string name(record.userName, BoundedLength(record.userName, kNameUnits));
    return (record.score == 0 && name.empty()) || name == NumberedName(record.score);
}

// What one process saw; fault is empty while all held.
struct RacerReport {
    int32_t notAsked = 0; // rounds that ended at or below the record read at their start
    int32_t written = 0;
    int32_t beaten = 0; // beaten by a record the other process stored since the round's start
    int32_t locked = 0;
    int32_t bestWritten = INT32_MIN;
    char fault[160] = {};
};

// Rounds as the game plays them: the record is read at the start, and only a score above
// it is offered, some moments later.
RacerReport Race(int rounds, unsigned seed)
{
    RacerReport report;
    auto fail = [&report](int round, const std::string& what) {
        std::snprintf(report.fault, sizeof report.fault, "round %d: %s", round, what.c_str());
    };
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> step(-2, 6);
    std::uniform_int_distribution<int> pause(0, 300);
    int32_t known = INT32_MIN; // the highest score this process has read or written
    for (int round = 0; round < rounds; ++round) {
        TopUserRecord start {};
        ReadTopUser(&start);
        if (start.score < known) {
            fail(round, "read " + std::to_string(start.score) + " after " + std::to_string(known));
            return report;
        }
        known = start.score;

        TopUserRecord record {};
        record.score = start.score + step(random);
        if (record.score <= start.score) {
            ++report.notAsked;
            continue;
        }
        NumberedName(record.score).copy(record.userName, kNameUnits - 1);
        const TopUserRecord offered = record;
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        switch (WriteTopUserIfHigher(&record)) {
        case RecordOutcome::Written:
            // The stored score never falls, so a written score is above all this process saw.
            if (offered.score <= known) {
                fail(round, "wrote " + std::to_string(offered.score) + " over " + std::to_string(known));
                return report;
            }
            known = offered.score;
            report.bestWritten = std::max(report.bestWritten, offered.score);
            ++report.written;
            break;
        case RecordOutcome::Beaten:
            if (!IsWhole(record) || record.score < offered.score || record.score < known) {
                fail(round,
                    "beaten by " + std::to_string(record.score) + " offering " + std::to_string(offered.score)
                        + " after " + std::to_string(known));
                return report;
            }
            known = record.score;
            ++report.beaten;
            break;
        case RecordOutcome::Locked:
            ++report.locked;
            break;
        }
    }
    return report;
}

struct Racer {
    pid_t pid = -1;
    int output = -1;
};

// Starts a racer that begins once the pipe go is closed, so that both begin at once.
Racer StartRacer(const int go[2], int rounds, unsigned seed)
{
    Racer racer;
    int ends[2];
    if (pipe(ends) != 0)
        return racer;
    racer.pid = fork();
    if (racer.pid == 0) {
        close(ends[0]);
        close(go[1]);
        char ignored = 0;
        if (read(go[0], &ignored, 1) != 0)
            _exit(1);
        const RacerReport report = Race(rounds, seed);
        _exit(write(ends[1], &report, sizeof report) == sizeof report ? 0 : 1);
    }
    close(ends[1]);
    racer.output = ends[0];
    return racer;
}

} // namespace

TEST_F(RecordRaceTest, TheStoredScoreOnlyRisesWhenTwoProcessesRace)
{
    const int rounds = window_test::RepeatCount("KOLVANE_RACE_ROUNDS", KOLVANE_DEFAULT_RACE_ROUNDS);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    Racer racers[] = { StartRacer(go, rounds, 1), StartRacer(go, rounds, 2) };
    close(go[0]);
    close(go[1]);
    for (const Racer& racer : racers)
        ASSERT_GT(racer.pid, 0);

    // Meanwhile this process watches the stored record: a racer only ever sees the record
    // between its own writes, but a record written over a better one shows here.
    int watched = 0;
    int32_t last = INT32_MIN;
    std::string drop;
    int statuses[2] = {};
    bool ended[2] = {};
    while (!ended[0] || !ended[1]) {
        TopUserRecord seen {};
        ReadTopUser(&seen);
        ++watched;
        if (drop.empty() && seen.score < last)
            drop = "read " + std::to_string(seen.score) + " after " + std::to_string(last);
        last = std::max(last, seen.score);
        // A record written over a better one stays there for a whole write at least.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        for (int index = 0; index < 2; ++index) {
            if (!ended[index])
                ended[index] = waitpid(racers[index].pid, &statuses[index], WNOHANG) == racers[index].pid;
        }
    }
    EXPECT_EQ(drop, "") << "the stored record fell, in " << watched << " reads";

    RacerReport reports[2];
    for (int index = 0; index < 2; ++index) {
        ASSERT_TRUE(WIFEXITED(statuses[index]) && WEXITSTATUS(statuses[index]) == 0)
            << "racer " << index << " did not report";
        ASSERT_EQ(read(racers[index].output, &reports[index], sizeof reports[index]),
            static_cast<ssize_t>(sizeof reports[index]));
        close(racers[index].output);
    }

    int32_t best = INT32_MIN;
    int beaten = 0;
    for (int index = 0; index < 2; ++index) {
        const RacerReport& report = reports[index];
        EXPECT_STREQ(report.fault, "") << "racer " << index;
        EXPECT_GT(report.written, 0) << "racer " << index;
        EXPECT_EQ(report.notAsked + report.written + report.beaten + report.locked, rounds) << "racer " << index;
        std::printf("racer %d: %d rounds, %d at or below the record, %d written, %d beaten by the other racer's "
                    "newer record, %d without the lock\n",
            index, rounds, report.notAsked, report.written, report.beaten, report.locked);
        best = std::max(best, report.bestWritten);
        beaten += report.beaten;
    }
    TopUserRecord stored {};
    ReadTopUser(&stored);
    EXPECT_TRUE(IsWhole(stored));
    EXPECT_EQ(stored.score, best) << "the best record written is the one that stays";
    EXPECT_GT(beaten, 0) << "no round found the other racer's record newer than its start: they did not race";
}
