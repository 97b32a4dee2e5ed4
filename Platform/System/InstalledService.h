#pragma once
// A process-wide slot for a platform service that this machine lacks: null until a platform
// layer or a test installs one. Safe to read from any thread.

#include <atomic>

template <class Service>
class InstalledService
{
public:
    Service* Get() const { return m_Service.load(); }
    void Set(Service* service) { m_Service.store(service); }

private:
    std::atomic<Service*> m_Service{nullptr};
};
