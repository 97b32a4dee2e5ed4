#pragma once
// Typed managed references held outside the managed heap (native structs, engine objects, C++
// exception objects, lambda captures, thread_local storage, statics of other threads): a Root
// keeps its object alive and is read with one load. Every live Root is a node of one intrusive
// list that the collector walks when it marks; making, copying and destroying a Root take the
// collector's allocation lock, reads and assignments take nothing.
//
// For references by number (the managed GCHandle API) use gc::GCHandle; for many references,
// the scanned containers of libtavrec/gc/ScannedContainers.h.

#include <cstdint>

namespace tavrec::gc
{
// The untyped part of a Root: the reference first (so a read is one load), then the list links.
class RootNode
{
protected:
    explicit RootNode(void* object);
    ~RootNode();
    RootNode(const RootNode&) = delete;
    RootNode& operator=(const RootNode&) = delete;

    void* m_Object;

private:
    friend struct RootList;
    RootNode* m_Previous;
    RootNode* m_Next;
};

template <class T>
class Root : private RootNode
{
public:
    Root(T* object = nullptr)
        : RootNode(object)
    {
    }
    // A copy is a second root of the same object (a move is a copy: the address of a root is
    // what the collector knows).
    Root(const Root& other)
        : RootNode(other.m_Object)
    {
    }
    Root& operator=(const Root& other)
    {
        m_Object = other.m_Object;
        return *this;
    }
    Root& operator=(T* object)
    {
        m_Object = object;
        return *this;
    }

    T* Get() const { return static_cast<T*>(m_Object); }
    T* operator->() const { return Get(); }
    operator T*() const { return Get(); }
};

// Makes the collector walk the list from now on; Initialize calls it once.
void InstallRootWalker();
// Live roots, for tests.
int32_t GetRootCount();
}
