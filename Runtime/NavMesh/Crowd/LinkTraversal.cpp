// dtLinkSet: a short unordered array; a crowd rarely has more than a few agents on links.

#include "Runtime/NavMesh/Crowd/LinkTraversal.h"

#include "Runtime/NavMesh/Core/NavAlloc.h"

// Holds the refs of links in use in one owned array, sized by clear and scanned linearly by the
// other calls.
dtLinkSet::~dtLinkSet()
{
    dtFree(m_links);
}

void dtLinkSet::clear(int n)
{
    m_count = 0;
    if (m_capacity >= n)
        return;
    // Allocated before the old array is freed, so a failure leaves an empty set with its former
    // capacity.
    dtPolyRef* links = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * static_cast<size_t>(n)));
    if (links == nullptr)
        return;
    dtFree(m_links);
    m_links = links;
    m_capacity = n;
}

void dtLinkSet::add(dtPolyRef link)
{
    if (m_links != nullptr && m_count < m_capacity && !contains(link))
        m_links[m_count++] = link;
}

bool dtLinkSet::contains(dtPolyRef link) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_links[i] == link)
            return true;
    return false;
}

void dtLinkSet::remove(dtPolyRef link)
{
    for (int i = 0; i < m_count; ++i)
        if (m_links[i] == link)
        {
            // The last entry fills the hole, so order is not kept.
            m_links[i] = m_links[--m_count];
            return;
        }
}
