// The native halves of OvrinEngine.Texture2D.

#include "Managed/Engine/Texture.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace Texture2DBindings
{
using Managed = ovrinengine::Texture2D;

// The script's access to the image needs the texture to keep it.
Texture2D& Readable(Managed* texture)
{
    Texture2D& self = Self<Texture2D>(texture);
    if (!self.IsReadable())
        ScriptingThrowOvrinExceptionFormat(
            "Texture '%s' is not readable, the texture memory can not be accessed from "
            "scripts. You can make the texture readable in the Texture Import Settings.",
            self.GetName());
    return self;
}

// mono is the object under construction: never null nor bound from managed code, refused when it is.
void Internal_Create(Managed* mono, int32_t width, int32_t height, ovrinengine::TextureFormat format,
                     ManagedBoolean mipmap, ManagedBoolean linear, intptr_t nativeTex)
{
    if (mono == nullptr)
        ScriptingThrowNullReference(nullptr);
    if (ScriptingObjectGetInstanceID(Wrapper(mono)) != 0)
        ScriptingThrowArgumentFormat("The texture is bound to an engine object already.");
    Texture2D* texture = NewTexture2DObject(0, kMemBaseObject);
    if (!texture->InitTexture(width, height, static_cast<int>(format), mipmap ? kTextureInitMipMaps : 0, 1,
                              nativeTex))
    {
        Object::DeleteObject(texture);
        ScriptingThrowOvrinException("Failed to create texture because of invalid parameters.");
    }
    texture->SetStoredColorSpace(linear ? 0 : 1);
    CreateScriptingWrapperFor(Wrapper(mono), texture);
    // Made from code: uploaded now.
    texture->AfterLoad(4);
}

void Apply(Managed* texture, ManagedBoolean updateMipmaps, ManagedBoolean makeNoLongerReadable)
{
    Readable(texture).Apply(updateMipmaps, makeNoLongerReadable);
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Internal_Create>(&Internal_Create),
    Bind<Managed::Calls::Apply>(&Apply),
};
}
