/*
 * Ending a socket takes two steps: Close retires the shared descriptor and shuts the connection
 * down, and the last Release closes the number kept in m_OpenDescriptor.
 */
#include "libtavrec/os/SocketHandle.h"

#include <sys/socket.h>
#include <unistd.h>

namespace tavrec::os
{
namespace
{
std::atomic<void (*)()> s_CloseObserver{nullptr};
}

SocketHandle* SocketHandle::Create(int descriptor)
{
    return new SocketHandle(descriptor);
}

void SocketHandle::AddReference()
{
    m_References.fetch_add(1, std::memory_order_relaxed);
}

void SocketHandle::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means the last reference.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (m_OpenDescriptor >= 0)
        ::close(m_OpenDescriptor);
    delete this;
}

void SocketHandle::Close()
{
    // Only one caller gets the descriptor; a repeated Close reads -1 and skips the shutdown, yet
    // still calls the observer.
    const int descriptor = m_Descriptor.exchange(-1, std::memory_order_acq_rel);
    if (descriptor >= 0)
        ::shutdown(descriptor, SHUT_RDWR);
    if (auto observer = s_CloseObserver.load())
        observer();
}

void SocketHandle::SetCloseObserver(void (*observer)())
{
    s_CloseObserver.store(observer);
}
}
