// Long random games: random clicks (off the board too), whole moves, restarts and score
// jumps, with the invariants of the game record checked after every call. The long soak
// sets KOLVANE_SOAK_TURNS to play that many turns.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine_test_support.h"

using namespace kolvane_test;

namespace {

// Plays CGame with a seeded random player and checks its record against a small model kept beside
// it. RandomPlay::Act picks an action; a click that starts a move goes on to PlayMove, which steps
// the ball along its path, and then to FinishTurn, which predicts the drops from the clock and the
// generator state. m_base and m_turnPoints carry the expected score from one action to the next. A
// fatal check leaves only the helper it stands in, so the playing loops ask HasFatalFailure before
// they go on.
std::vector<CellPos> PathCells(const CCellQueue& queue)
{
    // Walks the nodes without popping them, so the game's path survives the check. The outbox is
    // read from its head and the inbox in reverse: outbox A, B and inbox D, C give A, B, C, D.
    std::vector<CellPos> cells;
    for (CellNode* node = queue.m_outbox.m_head; node != nullptr; node = node->pNext)
        cells.push_back(*node->pCell);
    std::vector<CellPos> inbox;
    for (CellNode* node = queue.m_inbox.m_head; node != nullptr; node = node->pNext)
        inbox.push_back(*node->pCell);
    cells.insert(cells.end(), inbox.rbegin(), inbox.rend());
    return cells;
}

class RandomPlay {
public:
    explicit RandomPlay(uint32_t seed)
        : m_random(seed)
    {
    }

    void Run(int actions)
    {
        for (int i = 0; i < actions && !::testing::Test::HasFatalFailure(); ++i)
            Act();
        // For 100000 actions this asks for more than 5000 finished turns, so a run that hardly
        // ever completes a move fails.
        EXPECT_GT(m_turns, actions / 20);
        EXPECT_GT(m_scoringTurns, 0);
        EXPECT_GT(m_gamesOver, 0);
        ::testing::Test::RecordProperty("turns", m_turns);
    }

    // Plays until turns turns have ended; answers the number of calls made.
    int64_t RunTurns(int64_t turns)
    {
        int64_t actions = 0;
        for (; m_turns < turns && !::testing::Test::HasFatalFailure(); ++actions)
            Act();
        EXPECT_GT(m_scoringTurns, 0);
        EXPECT_GT(m_gamesOver, 0);
        return actions;
    }

    int64_t Turns() const { return m_turns; }
    int64_t ScoringTurns() const { return m_scoringTurns; }
    int64_t GamesOver() const { return m_gamesOver; }

private:
    int32_t Uniform(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(m_random); }

    void Act()
    {
        // One reading serves the whole action. FinishTurn relies on that when it adds the reading
        // to the peeked generator output.
        g_clockReading = static_cast<uint32_t>(m_random());
        int choice = Uniform(0, 9999);
        // In a running game 5 of the 10000 values restart, 35 change the score, 3960 click
        // anywhere, and 3000 each play an aimed and an unaimed move. After a game over the values
        // below 5000 restart and the rest do nothing.
        if (choice < 5 || (m_game.m_gameOver != 0 && choice < 5000)) {
            bool keepLevel = Uniform(0, 1) == 1;
            int32_t level = m_game.m_level;
            int32_t selected = m_game.m_selected;
            m_game.Restart(keepLevel);
            // Uses the level read before Restart. A kept level begins at a fixed score, such as
            // 3000 for level 3; without keepLevel the score begins at 0.
            m_base = !keepLevel || level == 1 ? 0 : level == 2 ? 500 : level == 3 ? 3000 : 5001;
            EXPECT_EQ(m_game.m_score, m_base);
            EXPECT_EQ(m_game.m_selected, selected);
            EXPECT_EQ(BallCount(m_game.m_board), 3);
            m_turnPoints = 0;
        } else if (choice < 40) {
            // A jump may take the score below zero, and CheckInvariants expects the plain sum:
            // from 0, a jump of -3000 must give -3000.
            int32_t jump = Uniform(-3000, 6000);
            m_game.AddScore(jump);
            m_turnPoints += jump;
        } else if (m_game.m_gameOver != 0) {
            return;
        } else if (choice < 4000) {
            // Anywhere, off the board too.
            Click(Uniform(-2, 11), Uniform(-2, 11));
        } else {
            PlannedMove(choice < 7000);
        }
        CheckInvariants();
    }

    // Clicks a random ball, then an empty cell: the one where that ball would remove the
    // most balls, or a random one.
    void PlannedMove(bool aimForLines)
    {
        std::vector<int32_t> balls;
        std::vector<int32_t> empty;
        for (int32_t i = 0; i < kCellCount; ++i)
            (m_game.m_board[i] != 0 ? balls : empty).push_back(i);
        // Uniform(0, size - 1) needs a non-empty list, since the distribution requires its low
        // bound not to exceed the high one.
        if (balls.empty() || empty.empty())
            return;
        int32_t source = balls[static_cast<size_t>(Uniform(0, static_cast<int32_t>(balls.size()) - 1))];
        int32_t target = empty[static_cast<size_t>(Uniform(0, static_cast<int32_t>(empty.size()) - 1))];
        if (aimForLines) {
            // The longest run of the ball's colour that the target would join.
            int32_t colour = m_game.m_board[source];
            // A run counts at least the candidate itself, so the first empty cell already replaces
            // the random target. Among equal runs the lowest index stays.
            int32_t best = 0;
            for (int32_t candidate : empty) {
                int32_t run = LongestRunThrough(candidate % 10, candidate / 10, colour, source);
                if (run > best) {
                    best = run;
                    target = candidate;
                }
            }
        }
        Click(source % 10, source / 10);
        if (!::testing::Test::HasFatalFailure() && m_game.m_movePath.GetCount() == 0)
            Click(target % 10, target / 10);
    }

    // Counts along four axes, in both directions from the cell. The ignored cell is the one the
    // ball would leave: with a colour in columns 0 to 3 of a row, moving the ball from column 0 to
    // column 4 makes a run of 4, not 5.
    int32_t LongestRunThrough(int32_t x, int32_t y, int32_t colour, int32_t ignored) const
    {
        static constexpr CellPos kAxes[] = { { 1, 0 }, { 0, 1 }, { 1, 1 }, { 1, -1 } };
        int32_t longest = 0;
        for (CellPos axis : kAxes) {
            int32_t run = 1;
            for (int32_t sign : { 1, -1 }) {
                int32_t cx = x + sign * axis.x;
                int32_t cy = y + sign * axis.y;
                while (
                    IsOnBoard(cx, cy) && CellIndex(cx, cy) != ignored && m_game.m_board[CellIndex(cx, cy)] == colour) {
                    ++run;
                    cx += sign * axis.x;
                    cy += sign * axis.y;
                }
            }
            longest = std::max(longest, run);
        }
        return longest;
    }

    void Click(int32_t x, int32_t y)
    {
        int32_t selectedBefore = m_game.m_selected;
        CellPos selectionBefore { m_game.m_selX, m_game.m_selY };
        int32_t result = m_game.ClickCell(x, y);
        bool onBoard = x >= 0 && x <= 9 && y >= 0 && y <= 9;
        // Result 1 means that a ball was selected, and 2 that a route waits in m_movePath with the
        // selection still set. After anything else the selection must be unchanged and the path
        // empty.
        if (result == 1) {
            ASSERT_TRUE(onBoard);
            EXPECT_NE(m_game.m_board[CellIndex(x, y)], 0);
            EXPECT_EQ(m_game.m_selected, 1);
            EXPECT_EQ(m_game.m_selX, x);
            EXPECT_EQ(m_game.m_selY, y);
        } else {
            EXPECT_EQ(m_game.m_selected, selectedBefore);
            EXPECT_EQ(m_game.m_selX, selectionBefore.x);
            EXPECT_EQ(m_game.m_selY, selectionBefore.y);
        }
        if (result == 2) {
            EXPECT_EQ(m_game.m_selected, 1);
            PlayMove(CellPos { x, y });
        } else {
            EXPECT_EQ(m_game.m_movePath.GetCount(), 0);
        }
    }

    void PlayMove(CellPos target)
    {
        // Copied before the first step because StepMove uses the path up: CheckInvariants wants
        // its front to be the cell where the ball is now.
        std::vector<CellPos> path = PathCells(m_game.m_movePath);
        ASSERT_GE(path.size(), 2U);
        EXPECT_EQ(path.back(), target);
        int32_t colour = m_game.m_board[CellIndex(path.front().x, path.front().y)];
        int32_t balls = BallCount(m_game.m_board);
        for (size_t step = 1; step < path.size(); ++step) {
            CheckInvariants();
            int32_t result = m_game.StepMove();
            // A path of n cells takes n - 1 steps; three cells answer 1 and then 2.
            ASSERT_EQ(result, step + 1 == path.size() ? 2 : 1);
            EXPECT_EQ(m_game.m_selected, 0);
            EXPECT_EQ(m_game.m_board[CellIndex(path[step].x, path[step].y)], colour);
            EXPECT_EQ(m_game.m_board[CellIndex(path[step - 1].x, path[step - 1].y)], 0);
            EXPECT_EQ(BallCount(m_game.m_board), balls);
        }
        CheckInvariants();
        FinishTurn();
    }

    void FinishTurn()
    {
        int32_t level = m_game.m_level;
        int32_t balls = BallCount(m_game.m_board);
        int32_t free = kCellCount - balls;
        // Must be read before the game's FinishTurn advances the generator. The prediction holds
        // because the number of drops is the first draw of the turn.
        uint32_t countDraw = g_clockReading + PeekOutput(GetGeneratorState());
        bool toggle = g_dropToggle;

        int32_t points = m_game.FinishTurn();
        ++m_turns;
        m_turnPoints += points;
        int32_t after = BallCount(m_game.m_board);
        if (points > 0) {
            ++m_scoringTurns;
            // A scoring turn drops nothing, so the difference in balls is exactly the number
            // removed.
            EXPECT_GE(balls - after, 5);
            EXPECT_EQ(LineScore(balls - after), points);
            EXPECT_EQ(g_dropToggle, toggle);
            EXPECT_EQ(m_game.m_gameOver, 0);
        } else {
            // Level 3 drops 1 to 5 balls, and level 4 drops 2 to 6 with the toggle set and 2 to 5
            // without. At level 3 a countDraw of 41 gives 1 + 1 = 2.
            int32_t drops = level == 1 ? 2
                : level == 2           ? 3
                : level == 3           ? 1 + static_cast<int32_t>(countDraw % 5U)
                                       : 2 + static_cast<int32_t>(countDraw % (toggle ? 5U : 4U));
            // Free cells cap the drops: 98 balls and three drops make 100, which ends the game.
            // Dropped balls that complete a line stay for this turn, or the count would fall
            // short.
            EXPECT_EQ(after, balls + std::min(drops, free)) << "level " << level;
            EXPECT_EQ(g_dropToggle, level == 4 ? !toggle : toggle);
            EXPECT_EQ(m_game.m_gameOver, after == kCellCount ? 1 : 0);
            if (m_game.m_gameOver != 0)
                ++m_gamesOver;
        }
        EXPECT_EQ(m_game.m_movePath.GetCount(), 0);
    }

    void CheckInvariants()
    {
        for (int32_t cell : m_game.m_board)
            ASSERT_TRUE(cell >= 0 && cell <= 7) << cell;
        EXPECT_EQ(m_game.m_score, m_base + m_turnPoints);
        EXPECT_EQ(m_game.m_level, LevelForScore(m_game.m_score));
        if (m_game.m_gameOver != 0) {
            EXPECT_TRUE(IsBoardFull(m_game.m_board));
        }
        // Asks only that the selected cell is on the board, not that it holds a ball, because
        // Restart keeps m_selected while the balls change.
        if (m_game.m_selected != 0) {
            EXPECT_TRUE(IsOnBoard(m_game.m_selX, m_game.m_selY));
        }
        std::vector<CellPos> path = PathCells(m_game.m_movePath);
        EXPECT_EQ(static_cast<int32_t>(path.size()), m_game.m_movePath.GetCount());
        for (size_t i = 0; i < path.size(); ++i) {
            ASSERT_TRUE(IsOnBoard(path[i].x, path[i].y));
            int32_t value = m_game.m_board[CellIndex(path[i].x, path[i].y)];
            // The moving ball stands on the first cell of the path, and the cells ahead of it must
            // still be empty.
            if (i == 0) {
                EXPECT_NE(value, 0);
            } else {
                EXPECT_EQ(value, 0);
                EXPECT_EQ(std::abs(path[i].x - path[i - 1].x) + std::abs(path[i].y - path[i - 1].y), 1);
            }
        }
    }

    std::mt19937 m_random;
    CGame m_game;
    int32_t m_base = 0;
    // Sum of turn points and score jumps since the last restart; may be negative.
    int32_t m_turnPoints = 0;
    int64_t m_turns = 0;
    int64_t m_scoringTurns = 0;
    int64_t m_gamesOver = 0;
};

class RandomPlayTest : public EngineTest { };

} // namespace

TEST_F(RandomPlayTest, InvariantsHoldThroughLongGames)
{
    // The long soak asks for a number of turns; the test run plays three shorter series.
    if (const char* soakTurns = std::getenv("KOLVANE_SOAK_TURNS")) {
        const auto start = std::chrono::steady_clock::now();
        RandomPlay play(20261215);
        // Text that does not start with a number makes atoll answer 0; then no turn is played and
        // the expectations in RunTurns fail.
        const int64_t actions = play.RunTurns(std::atoll(soakTurns));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%lld turns (%lld scoring), %lld games over, %lld calls, %.1f s\n",
            static_cast<long long>(play.Turns()), static_cast<long long>(play.ScoringTurns()),
            static_cast<long long>(play.GamesOver()), static_cast<long long>(actions), seconds);
        RecordProperty("turns", std::to_string(play.Turns()));
        return;
    }
    for (uint32_t seed : { 1U, 2U, 3U }) {
        SCOPED_TRACE(seed);
        RandomPlay play(seed);
        play.Run(100000);
    }
}
