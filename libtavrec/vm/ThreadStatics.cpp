#include "libtavrec/vm/ThreadStatics.h"

#include "libtavrec/gc/GarbageCollector.h"

#include <mutex>
#include <vector>

namespace tavrec::vm::ThreadStatics
{
namespace
{
std::mutex s_SizesMutex;
std::vector<uint32_t> s_Sizes;

// The thread_local holds only pointers to uncollectable blocks, which the collector scans itself.
struct ThreadBlocks
{
    std::vector<void*> blocks;
    ~ThreadBlocks()
    {
        for (void* block : blocks)
            gc::FreeUncollectable(block);
    }
};
thread_local ThreadBlocks t_Blocks;
}

int32_t Register(uint32_t size)
{
    std::lock_guard<std::mutex> lock(s_SizesMutex);
    s_Sizes.push_back(size);
    return static_cast<int32_t>(s_Sizes.size() - 1);
}

void* Get(int32_t index)
{
    std::vector<void*>& blocks = t_Blocks.blocks;
    if (static_cast<size_t>(index) >= blocks.size())
        blocks.resize(static_cast<size_t>(index) + 1, nullptr);
    if (blocks[index] == nullptr)
    {
        uint32_t size;
        {
            std::lock_guard<std::mutex> lock(s_SizesMutex);
            size = s_Sizes.at(static_cast<size_t>(index));
        }
        blocks[index] = gc::AllocateUncollectable(size);
    }
    return blocks[index];
}
}
