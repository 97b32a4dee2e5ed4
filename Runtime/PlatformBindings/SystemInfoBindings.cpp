// The native halves of OvrinEngine.SystemInfo: the graphics device's capability record and the
// installation's device identifier.

#include "Managed/Engine/Application/Screen.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/IOSPlatform/DeviceIdentifier.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace SystemInfoBindings
{
int32_t get_graphicsShaderLevel()
{
    return GetGraphicsCaps().shaderCapsLevel;
}
TavrecString* get_deviceUniqueIdentifier()
{
    return ManagedText(OvrinDeviceUniqueIdentifier());
}

const ScriptBindingList s_Bindings{
    Bind<ovrinengine::SystemInfo::Calls::get_graphicsShaderLevel>(&get_graphicsShaderLevel),
    Bind<ovrinengine::SystemInfo::Calls::get_deviceUniqueIdentifier>(&get_deviceUniqueIdentifier),
};
}
