#pragma once
// A reference-counted socket descriptor: the descriptor is closed when the last reference goes,
// so a thread still polling it never sees its number reused. Closing marks the handle closed at
// once and shuts the connection down, which ends pending transfers.

#include <atomic>
#include <cstdint>

namespace tavrec::os
{
class SocketHandle
{
public:
    // Takes over the descriptor, with one reference.
    static SocketHandle* Create(int descriptor);
    void AddReference();
    // At zero the descriptor is closed and the handle freed.
    void Release();
    // Marks the handle closed (its descriptor reads -1 from now on) and tells the close observer.
    void Close();
    bool IsClosed() const { return Descriptor() == -1; }
    int Descriptor() const { return m_Descriptor.load(std::memory_order_acquire); }

    // Called after every Close, from the closing thread; the socket polling thread installs it.
    static void SetCloseObserver(void (*observer)());

private:
    explicit SocketHandle(int descriptor)
        : m_Descriptor(descriptor), m_OpenDescriptor(descriptor)
    {
    }
    std::atomic<int32_t> m_References{1};
    std::atomic<int> m_Descriptor;
    const int m_OpenDescriptor;
};
}
