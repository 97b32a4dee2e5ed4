#pragma once
// How many of a fixed list of internal calls are bound to another function than at the first count
// (a fake bound by name and never put back). A name nothing was bound to at first is not counted:
// a fake there hides no binding.

#include "libtavrec/vm/InternalCalls.h"

#include <cstdint>
#include <vector>

class ReboundCalls
{
public:
    template <class Calls, class NameOf> int64_t Count(const Calls& calls, NameOf nameOf)
    {
        if (m_First.empty())
            for (const auto& call : calls)
                m_First.push_back(tavrec::vm::InternalCalls::FindByName(nameOf(call)));
        int64_t rebound = 0;
        size_t i = 0;
        for (const auto& call : calls)
        {
            if (m_First[i] != nullptr && tavrec::vm::InternalCalls::FindByName(nameOf(call)) != m_First[i])
                ++rebound;
            ++i;
        }
        return rebound;
    }

private:
    std::vector<const void*> m_First;
};
