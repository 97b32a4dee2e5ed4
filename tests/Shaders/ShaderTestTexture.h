#pragma once
// A texture for the shaders' tests, standing in for the texture area's: what an environment reads
// of it, and the list of environments that show it.

#include "Runtime/Shaders/Fragmora/ParserProperty.h"
#include "Runtime/Shaders/Fragmora/TexEnv.h"

struct ShaderTestTexture final : Fragmora::TexEnvTexture
{
    ShaderTestTexture(TextureID id, int dimension, int width = 64, int height = 32)
        : id(id), dimension(dimension), width(width), height(height)
    {
    }
    ~ShaderTestTexture() { users.DetachAll(); }

    TextureID GetTextureID() const override { return id; }
    int GetDimension() const override { return dimension; }
    float GetUVScaleX() const override { return uvScaleX; }
    float GetUVScaleY() const override { return uvScaleY; }
    float GetMipBias() const override { return mipBias; }
    int GetDataWidth() const override { return width; }
    int GetDataHeight() const override { return height; }
    float GetTexelSizeX() const override { return 1.0f / static_cast<float>(width); }
    float GetTexelSizeY() const override { return 1.0f / static_cast<float>(height); }
    Fragmora::TexEnvUserList& GetTexEnvUsers() override { return users; }

    TextureID id;
    int dimension;
    int width;
    int height;
    float uvScaleX = 1.0f;
    float uvScaleY = 1.0f;
    float mipBias = 0.0f;
    Fragmora::TexEnvUserList users;
};

// A parsed texture declaration "_Tex" of a dimension, with its default texture and matrix names.
inline Fragmora::ParserProperty TextureDeclaration(int dimension, const char* defaultTexture = "",
                                                   const char* matrix = "")
{
    Fragmora::ParserProperty declaration("_Tex", "Texture", Fragmora::kPropertyTexture, {});
    declaration.textureDimension = dimension;
    declaration.defaultTexture = defaultTexture;
    declaration.textureMatrix = matrix;
    return declaration;
}
