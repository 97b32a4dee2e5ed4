// The list of roots and the collector's walk over it. The collector calls the walker with its
// allocation lock held and the world stopped, so every change of the list holds that lock too.

#include "libtavrec/gc/Root.h"

#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/gc/RootRanges.h"

#include <gc/gc_mark.h>

namespace tavrec::gc
{
struct RootList
{
    // Constant-initialised: roots with static storage may link before anything runs.
    static inline RootNode* s_First = nullptr;
    static inline int32_t s_Count = 0;
    static inline GC_push_other_roots_proc s_PushPrevious = nullptr;

    static void Visit(RootRangeVisitor visit, void* data)
    {
        for (RootNode* node = s_First; node != nullptr; node = node->m_Next)
            visit(RootRangeKind::NativeRoot, &node->m_Object, &node->m_Object + 1, data);
    }

    static void Link(RootNode* node)
    {
        GC_alloc_lock();
        node->m_Previous = nullptr;
        node->m_Next = s_First;
        if (s_First != nullptr)
            s_First->m_Previous = node;
        s_First = node;
        ++s_Count;
        GC_alloc_unlock();
    }

    static void Unlink(RootNode* node)
    {
        GC_alloc_lock();
        if (node->m_Previous != nullptr)
            node->m_Previous->m_Next = node->m_Next;
        else
            s_First = node->m_Next;
        if (node->m_Next != nullptr)
            node->m_Next->m_Previous = node->m_Previous;
        --s_Count;
        GC_alloc_unlock();
    }

    // Eager pushes mark at once and survive a full mark stack, unlike ranges queued by GC_push_all.
    static void GC_CALLBACK Push()
    {
        for (RootNode* node = s_First; node != nullptr; node = node->m_Next)
            GC_push_all_eager(&node->m_Object, &node->m_Object + 1);
        if (s_PushPrevious != nullptr)
            s_PushPrevious(); // the collector's own: the stacks of registered threads
    }
};

RootNode::RootNode(void* object)
    : m_Object(object)
{
    RootList::Link(this);
}

RootNode::~RootNode()
{
    RootList::Unlink(this);
}

void InstallRootWalker()
{
    // The setter and getter do not lock themselves.
    GC_alloc_lock();
    RootList::s_PushPrevious = GC_get_push_other_roots();
    GC_set_push_other_roots(&RootList::Push);
    GC_alloc_unlock();
}

void VisitNativeRoots(RootRangeVisitor visit, void* data)
{
    RootList::Visit(visit, data);
}

int32_t GetRootCount()
{
    GC_alloc_lock();
    int32_t count = RootList::s_Count;
    GC_alloc_unlock();
    return count;
}
}
