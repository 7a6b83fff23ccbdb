// Linked lists of board coordinates: a last-in-first-out stack and a first-in-first-out
// queue built from two stacks. Every element lives in two heap blocks of its own.
#pragma once

#include <cstddef>
#include <cstdint>

struct CellPos {
    int32_t x;
    int32_t y;
};

struct CellNode {
    CellPos* pCell;
    CellNode* pNext;
};

class CCellStack {
public:
    CellNode* m_head = nullptr;
    int32_t m_count = 0;

    CCellStack() = default;
    ~CCellStack();
    // A stack owns its nodes, so a second owner of the same nodes must never exist.
    CCellStack(const CCellStack&) = delete;
    CCellStack& operator=(const CCellStack&) = delete;

    // Makes (x, y) the new top. False when a block could not be obtained; the stack is
    // then exactly as it was.
    bool Push(int32_t x, int32_t y);
    // Removes the top element, copying it into out when out is given.
    bool Pop(CellPos* out = nullptr);
    void Clear();
};

class CCellQueue {
public:
    CCellStack m_inbox;
    CCellStack m_outbox;

    CCellQueue() = default;
    ~CCellQueue();
    CCellQueue(const CCellQueue&) = delete;
    CCellQueue& operator=(const CCellQueue&) = delete;

    bool Push(int32_t x, int32_t y);
    bool Peek(CellPos* out);
    bool Pop(CellPos* out = nullptr);
    void Clear();
    int32_t GetCount() const;

private:
    void Refill();
};

// Every block of a cell list is obtained from and given back to this heap. The default is
// the general heap, asked without throwing (operator new with std::nothrow), so that an
// exhausted heap answers nullptr. Tests install their own to count blocks and to make an
// allocation fail or throw. nullptr restores the default.
struct CellBlockHeap {
    void* (*allocate)(std::size_t size);
    void (*release)(void* block);
};
void SetCellBlockHeap(const CellBlockHeap* heap);
