// The cell stack and queue: their orders, their counts, and what an allocation failure
// or an allocator's exception leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "engine_test_support.h"

using namespace kolvane_test;

namespace {

// A heap that counts the blocks it holds and fails on request: from the allocation with
// the given number on, it either answers nullptr or throws std::bad_alloc.
enum class FailureMode { None, ReturnNull, Throw };

// State shared by both heap functions. The fields failFrom and failUntil bound a half-open window
// of allocation numbers that fail, and a negative failFrom switches the window off.
struct ScriptedHeap {
    int live = 0;
    int allocations = 0;
    int failFrom = -1;
    int failUntil = INT32_MAX;
    FailureMode mode = FailureMode::None;
};
ScriptedHeap g_scripted;

void* ScriptedAllocate(std::size_t size)
{
    // Numbers start at 0 and a refused request uses one up too, so a window one wide refuses a
    // single request and lets the next one through.
    int number = g_scripted.allocations++;
    if (g_scripted.failFrom >= 0 && number >= g_scripted.failFrom && number < g_scripted.failUntil) {
        if (g_scripted.mode == FailureMode::Throw)
            throw std::bad_alloc();
        if (g_scripted.mode == FailureMode::ReturnNull)
            return nullptr;
    }
    // Reached only when the request is not refused, so live never counts a refused one.
    ++g_scripted.live;
    return std::malloc(size);
}

void ScriptedRelease(void* block)
{
    --g_scripted.live;
    std::free(block);
}

constexpr CellBlockHeap kScriptedHeap { ScriptedAllocate, ScriptedRelease };

class CellListTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Drops the failure window and the counts of the test before, so live and the allocation
        // numbers start at 0 in each test.
        g_scripted = {};
        // The base TearDown takes this heap out again. The lists are locals of the test bodies, so
        // they are destroyed, and release their blocks here, before that happens.
        SetCellBlockHeap(&kScriptedHeap);
    }
    // After skip more allocations, the next count allocations fail.
    static void FailAfter(int skip, FailureMode mode, int count = INT32_MAX - 1000)
    {
        // After one Push has used numbers 0 and 1, a skip of 1 gives failFrom 3: number 2 succeeds
        // and number 3 fails.
        g_scripted.failFrom = g_scripted.allocations + skip;
        // The default count lies 1000 below INT32_MAX, which keeps this sum from overflowing as
        // long as failFrom is at most 1000.
        g_scripted.failUntil = g_scripted.failFrom + count;
        g_scripted.mode = mode;
    }
    // Only the window is switched off; the allocation numbers run on, so a later FailAfter still
    // counts from the right place.
    static void StopFailing() { g_scripted.failFrom = -1; }
};

// Walks the links from the head and copies each cell, so the result lists the top first and the
// stack keeps its elements.
std::vector<CellPos> StackContents(const CCellStack& stack)
{
    std::vector<CellPos> cells;
    for (CellNode* node = stack.m_head; node != nullptr; node = node->pNext)
        cells.push_back(*node->pCell);
    return cells;
}

} // namespace

TEST_F(CellListTest, StackIsLastInFirstOut)
{
    CCellStack stack;
    EXPECT_TRUE(stack.Push(1, 2));
    EXPECT_TRUE(stack.Push(3, 4));
    EXPECT_EQ(stack.m_count, 2);
    EXPECT_EQ(g_scripted.live, 4); // two blocks an element

    CellPos out { 7, 7 };
    ASSERT_TRUE(stack.Pop(&out));
    EXPECT_EQ(out, (CellPos { 3, 4 }));
    ASSERT_TRUE(stack.Pop(&out));
    EXPECT_EQ(out, (CellPos { 1, 2 }));
    // Fresh marker values, so that a write by the failing Pop would show.
    out = { 7, 7 };
    EXPECT_FALSE(stack.Pop(&out));
    EXPECT_EQ(out, (CellPos { 7, 7 }));
    EXPECT_EQ(stack.m_head, nullptr);
    EXPECT_EQ(stack.m_count, 0);
    EXPECT_EQ(g_scripted.live, 0);
}

// Push fills the inbox and Pop takes from the outbox. Moving the inbox over, top first, turns C,
// B, A into an outbox with A on top, which makes two stacks behave as a queue.
TEST_F(CellListTest, QueueRefillsOnlyWhenTheOutboxRunsEmpty)
{
    CCellQueue queue;
    queue.Push(1, 0); // A
    queue.Push(2, 0); // B
    queue.Push(3, 0); // C
    CellPos out {};
    ASSERT_TRUE(queue.Pop(&out));
    EXPECT_EQ(out.x, 1);
    // The refill left B and C in the outbox, front on top.
    EXPECT_EQ(StackContents(queue.m_outbox), (std::vector<CellPos> { { 2, 0 }, { 3, 0 } }));
    queue.Push(4, 0); // D waits in the inbox
    EXPECT_EQ(StackContents(queue.m_inbox), (std::vector<CellPos> { { 4, 0 } }));
    ASSERT_TRUE(queue.Pop(&out));
    EXPECT_EQ(out.x, 2);
    ASSERT_TRUE(queue.Pop(&out));
    EXPECT_EQ(out.x, 3);
    // The outbox is empty now, yet D still sits in the inbox: the refill waits for the next Pop
    // and does not follow the one that emptied the outbox.
    EXPECT_EQ(queue.m_inbox.m_count, 1);
    ASSERT_TRUE(queue.Pop(&out));
    EXPECT_EQ(out.x, 4);
    out = { 9, 9 };
    EXPECT_FALSE(queue.Pop(&out));
    EXPECT_EQ(out, (CellPos { 9, 9 }));
}

TEST_F(CellListTest, RefillAllocatesEveryMovedElementAnew)
{
    CCellQueue queue;
    queue.Push(1, 1);
    queue.Push(2, 2);
    int before = g_scripted.allocations;
    queue.Pop();
    // Two elements move and each takes two new blocks, hence 4.
    EXPECT_EQ(g_scripted.allocations - before, 4);
    // The old blocks are released and the popped element is gone, so only the two blocks of (2, 2)
    // remain.
    EXPECT_EQ(g_scripted.live, 2);
}

TEST_F(CellListTest, PeekShowsTheFrontWithoutRemovingIt)
{
    CCellQueue queue;
    queue.Push(5, 6);
    queue.Push(7, 8);
    CellPos first {};
    CellPos second {};
    ASSERT_TRUE(queue.Peek(&first));
    ASSERT_TRUE(queue.Peek(&second));
    EXPECT_EQ(first, (CellPos { 5, 6 }));
    EXPECT_EQ(second, first);
    // The count covers both stacks, so it does not depend on where Peek has left the elements.
    EXPECT_EQ(queue.GetCount(), 2);
    CellPos popped {};
    ASSERT_TRUE(queue.Pop(&popped));
    EXPECT_EQ(popped, first);
}

TEST_F(CellListTest, PeekWithoutOutputDoesNotRefill)
{
    CCellQueue queue;
    queue.Push(1, 1);
    queue.Push(2, 2);
    EXPECT_FALSE(queue.Peek(nullptr));
    EXPECT_EQ(queue.m_inbox.m_count, 2);
    EXPECT_EQ(queue.m_outbox.m_count, 0);
    // Still newest first, the order of an inbox that has not been turned over.
    EXPECT_EQ(StackContents(queue.m_inbox), (std::vector<CellPos> { { 2, 2 }, { 1, 1 } }));
}

TEST_F(CellListTest, EmptyQueueAnswersFalseAndLeavesOutputAlone)
{
    CCellQueue queue;
    CellPos out { 4, 4 };
    EXPECT_FALSE(queue.Peek(&out));
    EXPECT_FALSE(queue.Pop(&out));
    EXPECT_EQ(out, (CellPos { 4, 4 }));
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0);
}

TEST_F(CellListTest, PopWithoutOutputRemovesTheFront)
{
    CCellQueue queue;
    queue.Push(1, 1);
    queue.Push(2, 2);
    EXPECT_TRUE(queue.Pop());
    CellPos out {};
    ASSERT_TRUE(queue.Pop(&out));
    EXPECT_EQ(out, (CellPos { 2, 2 }));
}

TEST_F(CellListTest, CountFollowsPushesAndPopsAndClearEmptiesBothStacks)
{
    CCellQueue queue;
    int expected = 0;
    for (int32_t i = 0; i < 30; ++i) {
        queue.Push(i, -i);
        ++expected;
        // Pops follow the pushes of 0, 3, 6 and so on up to 27, ten in all, so the loop ends with
        // 20 elements. By then 3 are in the outbox and 17 in the inbox, which gives Clear work in
        // both stacks.
        if (i % 3 == 0 && queue.Pop())
            --expected;
        EXPECT_EQ(queue.GetCount(), expected);
    }
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(queue.m_inbox.m_head, nullptr);
    EXPECT_EQ(queue.m_outbox.m_head, nullptr);
    EXPECT_EQ(g_scripted.live, 0);
}

TEST_F(CellListTest, ListsStoreAnyValuesAndFreeTheirElementsWhenDestroyed)
{
    {
        CCellQueue queue;
        queue.Push(INT32_MIN, INT32_MAX);
        queue.Push(-1, 100);
        // The refill moves both elements and the first is removed. With the next push going to the
        // inbox, each of the queue's stacks holds an element when the scope ends.
        queue.Pop(); // leaves one element in the outbox
        queue.Push(0, 0);
        CCellStack stack;
        stack.Push(-5, -5);
        EXPECT_GT(g_scripted.live, 0);
    }
    EXPECT_EQ(g_scripted.live, 0);
}

TEST_F(CellListTest, PushThatCannotObtainABlockLeavesTheListAsItWas)
{
    // A skip of 1 is the harder case: the node already exists when the coordinates fail, so Push
    // has to give it back for live to stay at 2.
    for (int skip : { 0, 1 }) { // the node, then the coordinates
        SCOPED_TRACE(skip);
        CCellStack stack;
        stack.Push(1, 1);
        CellNode* head = stack.m_head;
        FailAfter(skip, FailureMode::ReturnNull);
        EXPECT_FALSE(stack.Push(2, 2));
        // The window is practically endless, so without this the first Push of the next round
        // would fail as well.
        StopFailing();
        EXPECT_EQ(stack.m_head, head);
        EXPECT_EQ(stack.m_count, 1);
        EXPECT_EQ(g_scripted.live, 2);
    }
}

// The pushes use allocations 0 to 5. In the refill, 3 takes 6 and 7, the node of 2 is refused as
// number 8, and 1 takes 9 and 10.
TEST_F(CellListTest, RefillLosesOnlyTheCellsItCannotStore)
{
    CCellQueue queue;
    queue.Push(1, 0);
    queue.Push(2, 0);
    queue.Push(3, 0);
    // The refill moves 3 first, then 2, then 1; the move of 2 fails on its node.
    FailAfter(2, FailureMode::ReturnNull, 1);
    CellPos out {};
    ASSERT_TRUE(queue.Pop(&out));
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(queue.m_inbox.m_count, 0);
    EXPECT_EQ(queue.m_outbox.m_count, 1);
    EXPECT_EQ(StackContents(queue.m_outbox), (std::vector<CellPos> { { 3, 0 } }));
    queue.Clear();
    // The blocks that 2 held in the inbox must be released as well, although its move failed.
    EXPECT_EQ(g_scripted.live, 0);
}

TEST_F(CellListTest, AllocatorExceptionPassesThroughPushWithoutLeaking)
{
    for (int skip : { 0, 1 }) {
        SCOPED_TRACE(skip);
        CCellStack stack;
        stack.Push(1, 1);
        FailAfter(skip, FailureMode::Throw);
        EXPECT_THROW(stack.Push(2, 2), std::bad_alloc);
        StopFailing();
        EXPECT_EQ(stack.m_count, 1);
        // With a skip of 1 the exception leaves Push after the node was obtained; a live count of
        // 2 shows that the node was released on the way out.
        EXPECT_EQ(g_scripted.live, 2);
    }
}
