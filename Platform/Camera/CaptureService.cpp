#include "Platform/Camera/CaptureService.h"

#include "Platform/System/InstalledService.h"

namespace capture
{
namespace
{
InstalledService<Service> s_Service;
}

Service* GetService() { return s_Service.Get(); }
void SetService(Service* service) { s_Service.Set(service); }
}
