#include "Platform/Camera/CaptureService.h"

#include <atomic>

namespace capture
{
namespace
{
std::atomic<Service*> s_Service{nullptr};
}

Service* GetService()
{
    return s_Service.load();
}

void SetService(Service* service)
{
    s_Service.store(service);
}
}
