#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"

#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/GfxDevice/GraphicsResources.h"
#include "Runtime/MeshTexture/Cubemap.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/Mesh/MeshSkinning.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/MeshTexture/SparseTexture.h"
#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/MeshTexture/Texture3D.h"

void RegisterMeshTextureTypes()
{
    RegisterClassCallbacks_Texture();
    RegisterClassCallbacks_Texture2D();
    RegisterClassCallbacks_MeshFilter();
    RegisterClassCallbacks_Mesh();
    RegisterClassCallbacks_RenderTexture();
    RegisterClassCallbacks_Cubemap();
    RegisterClassCallbacks_Texture3D();
    RegisterClassCallbacks_SparseTexture();
    SetPreloadUploadHook(&Texture2D::IntegrateLoadedTextures);
    SetReleaseAllRenderTexturesHook(
        []
        {
            RenderTexture::ReleaseAll();
            return true;
        });
    InstallCPUSkinning();
}
