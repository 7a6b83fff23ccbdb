// The cell stack and cell queue: plain linked nodes, each element allocated one at a
// time from the general heap (a node and the coordinates it points to).
#include "cell_lists.h"

#include <new>

namespace {

void* AllocateFromGeneralHeap(std::size_t size)
{
    return ::operator new(size, std::nothrow);
}

void ReleaseToGeneralHeap(void* block)
{
    ::operator delete(block);
}

constexpr CellBlockHeap kGeneralHeap { AllocateFromGeneralHeap, ReleaseToGeneralHeap };
const CellBlockHeap* g_heap = &kGeneralHeap;

template <typename T> T* NewBlock()
{
    void* memory = g_heap->allocate(sizeof(T));
    if (memory == nullptr)
        return nullptr;
    return new (memory) T {};
}

void FreeBlock(void* block)
{
    g_heap->release(block);
}

} // namespace

void SetCellBlockHeap(const CellBlockHeap* heap)
{
    g_heap = heap != nullptr ? heap : &kGeneralHeap;
}

CCellStack::~CCellStack()
{
    Clear();
}

bool CCellStack::Push(int32_t x, int32_t y)
{
    CellNode* node = NewBlock<CellNode>();
    if (node == nullptr)
        return false;

    CellPos* cell = nullptr;
    try {
        cell = NewBlock<CellPos>();
    } catch (...) {
        // The allocator's own exception goes on to the caller, but not with the node.
        FreeBlock(node);
        throw;
    }
    if (cell == nullptr) {
        FreeBlock(node);
        return false;
    }

    cell->x = x;
    cell->y = y;
    node->pCell = cell;
    node->pNext = m_head;
    ++m_count;
    m_head = node;
    return true;
}

bool CCellStack::Pop(CellPos* out)
{
    CellNode* node = m_head;
    if (node == nullptr)
        return false;

    m_head = node->pNext;
    --m_count;
    if (out != nullptr)
        *out = *node->pCell;
    FreeBlock(node->pCell);
    FreeBlock(node);
    return true;
}

void CCellStack::Clear()
{
    while (Pop()) { }
}

CCellQueue::~CCellQueue()
{
    Clear();
}

bool CCellQueue::Push(int32_t x, int32_t y)
{
    return m_inbox.Push(x, y);
}

// Moves the whole inbox onto the empty outbox, newest first, so that the oldest cell ends
// up on top. Each element is freed on one side and allocated anew on the other; a cell
// whose blocks cannot be obtained is lost and the move goes on with the next.
void CCellQueue::Refill()
{
    CellPos cell {};
    while (m_inbox.Pop(&cell))
        m_outbox.Push(cell.x, cell.y);
}

bool CCellQueue::Peek(CellPos* out)
{
    if (out == nullptr)
        return false;
    if (m_inbox.m_head == nullptr && m_outbox.m_head == nullptr)
        return false;
    if (m_outbox.m_head == nullptr)
        Refill();
    if (m_outbox.m_head == nullptr)
        return false;
    *out = *m_outbox.m_head->pCell;
    return true;
}

bool CCellQueue::Pop(CellPos* out)
{
    if (m_outbox.m_head == nullptr)
        Refill();
    if (m_outbox.m_head == nullptr)
        return false;
    return m_outbox.Pop(out);
}

void CCellQueue::Clear()
{
    m_outbox.Clear();
    m_inbox.Clear();
}

int32_t CCellQueue::GetCount() const
{
    // Counts never come near the limits in play; unsigned addition keeps a pathological
    // sum defined.
    return static_cast<int32_t>(static_cast<uint32_t>(m_inbox.m_count) + static_cast<uint32_t>(m_outbox.m_count));
}
