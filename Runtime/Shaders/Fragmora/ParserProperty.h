#pragma once
// The material properties a shader text declares in its PROPERTIES block.

#include <cstdint>
#include <string>
#include <vector>

namespace Fragmora
{
enum ParserPropertyKind : int32_t
{
    kPropertyColor = 0,
    kPropertyVector,
    kPropertyFloat,
    kPropertyRange,
    kPropertyTexture
};

enum ParserPropertyFlags : int32_t
{
    kPropertyHideInInspector = 1,
    kPropertyPerRendererData = 2
};

// Texture dimension codes: 0 "NONE", 1 "1D", 2 "2D", 3 "3D", 4 "cubemap", 5 "any".
inline constexpr int32_t kTextureDimensionAny = 5;

// The texture part of a declaration while it is read.
struct ParserTextureDefault
{
    std::string textureMatrix;
    std::string defaultTexture;
    int32_t textureDimension = kTextureDimensionAny;
    int32_t texGen = 0;
};

struct ParserProperty
{
    // Files the attributes: "HideInInspector" and "PerRendererData" (any letter case) become
    // flags, the rest stay in written order.
    ParserProperty(std::string name, std::string description, ParserPropertyKind kind,
                   const std::vector<std::string>& attributes);

    std::string name;
    std::string description;
    std::vector<std::string> attributes;
    int32_t kind;
    int32_t flags = 0;
    float defaultValue[4] = {0, 0, 0, 0};
    std::string textureMatrix;
    std::string defaultTexture;
    int32_t textureDimension = kTextureDimensionAny;
    int32_t texGen = 0;
};

using ParserPropertyList = std::vector<ParserProperty>;

void AddColorProperty(ParserPropertyList& list, const char* name, const char* description,
                      const std::vector<std::string>& attributes, const float value[4]);
void AddVectorProperty(ParserPropertyList& list, const char* name, const char* description,
                       const std::vector<std::string>& attributes, const float value[4]);
void AddFloatProperty(ParserPropertyList& list, const char* name, const char* description,
                      const std::vector<std::string>& attributes, float value);
void AddRangeProperty(ParserPropertyList& list, const char* name, const char* description,
                      const std::vector<std::string>& attributes, float value, float minimum, float maximum);
void AddTextureProperty(ParserPropertyList& list, const char* name, const char* description,
                        const std::vector<std::string>& attributes, const ParserTextureDefault& texture);
}
