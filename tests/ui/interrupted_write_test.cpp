// Writers that store records in a loop are killed with SIGKILL at random moments; after
// every kill the record reads back whole, as the last one stored or the one being stored.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "ui/format.h"
#include "window_test_support.h"

// A thousand kills take seconds; the sanitizer build runs fewer unless KOLVANE_KILLS says
// otherwise.
#ifndef KOLVANE_DEFAULT_KILLS
#define KOLVANE_DEFAULT_KILLS 1000
#endif

namespace {

class InterruptedWriteTest : public window_test::WindowTest { };

using window_test::NumberedName;

// A writer process that stores the records from first on with WriteTopUser, as the game
// stores a record, until it is killed; once each is stored its number (four bytes) goes
// to output.
struct Writer {
    pid_t pid = -1;
    int output = -1;
};

Writer StartWriter(int32_t first)
{
    Writer writer;
    int ends[2];
    if (pipe(ends) != 0)
        return writer;
    writer.pid = fork();
    if (writer.pid == 0) {
        close(ends[0]);
        for (int32_t number = first;; ++number) {
            TopUserRecord record {};
            NumberedName(number).copy(record.userName, kNameUnits - 1);
            record.score = number;
            WriteTopUser(&record);
            if (write(ends[1], &number, sizeof number) != sizeof number)
                _exit(1);
        }
    }
    close(ends[1]);
    writer.output = ends[0];
    return writer;
}

// Reads reports until the writer's end of the pipe closes (or, with untilFirst, the first
// one); answers the last number reported, or fallback when none came.
int32_t ReadReports(int output, int32_t fallback, bool untilFirst)
{
    int32_t last = fallback;
    int32_t number = 0;
    size_t filled = 0;
    while (true) {
        const ssize_t count = read(output, reinterpret_cast<char*>(&number) + filled, sizeof number - filled);
        if (count <= 0)
            return last;
        filled += static_cast<size_t>(count);
        if (filled == sizeof number) {
            last = number;
            filled = 0;
            if (untilFirst)
                return last;
        }
    }
}

} // namespace

TEST_F(InterruptedWriteTest, AKilledWriterLeavesTheLastRecordOrTheNextOneWhole)
{
    const int kills = window_test::RepeatCount("KOLVANE_KILLS", KOLVANE_DEFAULT_KILLS);
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> pause(0, 4000);
    const std::filesystem::path folder = m_dataHome / "kolvane";
    int32_t stored = 0; // the record in the file; 0 before the first
    int storedWhileKilled = 0; // kills after a write that was not reported yet
    int strayFiles = 0; // kills between the temporary file's creation and its rename
    const auto start = std::chrono::steady_clock::now();

    for (int kill = 0; kill < kills && !HasFailure(); ++kill) {
        Writer writer = StartWriter(stored + 1);
        ASSERT_GT(writer.pid, 0);
        // Once the first record is reported the writer is in its loop; it dies somewhere
        // in the writes that follow.
        int32_t reported = ReadReports(writer.output, stored, true);
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        ::kill(writer.pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(writer.pid, &status, 0), writer.pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
        reported = ReadReports(writer.output, reported, false);
        close(writer.output);

        TopUserRecord record {};
        ReadTopUser(&record);
        const std::u16string name(record.userName, BoundedLength(record.userName, kNameUnits));
        ASSERT_TRUE(record.score == reported || record.score == reported + 1)
            << "kill " << kill << ": read " << record.score << ", last reported " << reported;
        ASSERT_EQ(name, NumberedName(record.score)) << "kill " << kill << ": a mix of two records";
        storedWhileKilled += record.score == reported + 1 ? 1 : 0;
        stored = record.score;

        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().starts_with(".registry.ini.")) {
                ++strayFiles;
                std::filesystem::remove(entry.path());
            }
        }
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d kills, %d records stored, %d kills inside a write (stray temporary file), %d right after a "
                "write, %.1f s\n",
        kills, stored, strayFiles, storedWhileKilled, seconds);
    RecordProperty("kills", kills);
    RecordProperty("records", stored);
    RecordProperty("killsInsideAWrite", strayFiles);
    EXPECT_GT(strayFiles, 0) << "no kill landed inside a write; the pauses are too long";
}
