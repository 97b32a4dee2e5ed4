/*
 * Connects engine textures to the texture environments that show them. A texture gets a view
 * object on first request and stores it as an untyped pointer, which it hands back through the
 * installed hooks. The hooks turn that pointer into the view again and pass mip bias and UV scale
 * changes on to its users, or delete the view. A further hook puts a texture into the global
 * property sheet.
 */
#include "Runtime/Shaders/Fragmora/TextureEnvironments.h"

#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"

namespace Fragmora
{
namespace
{
class EngineTexEnvTexture final : public TexEnvTexture
{
public:
    // Keeps a reference and reads the texture at each call, so the texture must outlive this view.
    explicit EngineTexEnvTexture(Texture& texture) : m_Texture(texture) {}
    // Users hold a pointer to this view; detaching them clears it before the view is gone.
    ~EngineTexEnvTexture() { m_Users.DetachAll(); }

    TextureID GetTextureID() const override { return m_Texture.GetTextureID(); }
    int GetDimension() const override { return m_Texture.GetDimension(); }
    float GetUVScaleX() const override { return m_Texture.GetUVScaleX(); }
    float GetUVScaleY() const override { return m_Texture.GetUVScaleY(); }
    float GetMipBias() const override { return m_Texture.GetSettings().m_MipBias; }
    int GetDataWidth() const override { return m_Texture.GetDataWidth(); }
    int GetDataHeight() const override { return m_Texture.GetDataHeight(); }
    float GetTexelSizeX() const override { return m_Texture.GetTexelSizeX(); }
    float GetTexelSizeY() const override { return m_Texture.GetTexelSizeY(); }
    TexEnvUserList& GetTexEnvUsers() override { return m_Users; }

private:
    Texture& m_Texture;
    TexEnvUserList m_Users;
};

EngineTexEnvTexture* ViewOf(void* users)
{
    // The stored pointer came from an EngineTexEnvTexture, so it must be cast back to exactly that
    // type.
    return static_cast<EngineTexEnvTexture*>(users);
}
}

TexEnvTexture& TexEnvTextureOf(Texture& texture)
{
    // Created once and reused, so all environments of a texture share one user list.
    if (texture.GetTexEnvUsers() == nullptr)
        texture.SetTexEnvUsers(OVRIN_NEW(EngineTexEnvTexture, kMemDynamicArray)(texture));
    return *ViewOf(texture.GetTexEnvUsers());
}

void InstallTextureEnvironmentHooks()
{
    TextureHooks& hooks = GetTextureHooks();
    hooks.setUsersMipBias = [](void* users, float bias) { ViewOf(users)->GetTexEnvUsers().SetMipBias(bias); };
    hooks.setUsersUVScale = [](void* users, float x, float y)
    { ViewOf(users)->GetTexEnvUsers().SetUVScale(x, y); };
    // Deleting the view detaches the users through its destructor. The memory label must match the
    // one used at creation.
    hooks.detachAllUsers = [](void* users) { OVRIN_DELETE(ViewOf(users), kMemDynamicArray); };
    hooks.setGlobalTexture = [](const char* propertyName, Texture& texture)
    {
        // Without a global sheet the call does nothing. The texture is set with scale 1 and offset
        // 0.
        if (PropertySheet* global = PropertySheet::GetGlobal())
            global->SetTextureWithScaleOffset(PropertyID(propertyName), &TexEnvTextureOf(texture), 1.0f,
                                              1.0f, 0.0f, 0.0f);
    };
}
}
