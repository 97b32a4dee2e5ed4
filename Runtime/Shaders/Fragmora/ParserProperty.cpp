// Property declarations of a parsed shader.

#include "Runtime/Shaders/Fragmora/ParserProperty.h"

#include "Runtime/Shaders/Fragmora/AsciiText.h"

#include <utility>

namespace Fragmora
{
// Each Add function appends one property to the list, and the constructor splits its attributes
// into flags and remaining texts. The kind decides how the four default floats are read, so all
// kinds share one record and one helper. Entries are appended without looking for an equal name,
// so repeated declarations stay separate.
ParserProperty::ParserProperty(std::string name_, std::string description_, ParserPropertyKind kind_,
                               const std::vector<std::string>& attributes_)
    : name(std::move(name_)), description(std::move(description_)), kind(kind_)
{
    for (const std::string& attribute : attributes_)
    {
        // Flags combine by bit, so repeats are harmless: "hideininspector" with "Space" gives
        // flags 1 and leaves only "Space" in the list.
        if (CompareAsciiFolded(attribute, "HideInInspector") == 0)
            flags |= kPropertyHideInInspector;
        else if (CompareAsciiFolded(attribute, "PerRendererData") == 0)
            flags |= kPropertyPerRendererData;
        else
            attributes.push_back(attribute);
    }
}

namespace
{
// The returned reference points into the vector and holds only until the list next grows, so
// callers must finish with it before adding another property.
ParserProperty& AddWithDefault(ParserPropertyList& list, const char* name, const char* description,
                               ParserPropertyKind kind, const std::vector<std::string>& attributes,
                               float x, float y, float z, float w)
{
    ParserProperty& property = list.emplace_back(name, description, kind, attributes);
    property.defaultValue[0] = x;
    property.defaultValue[1] = y;
    property.defaultValue[2] = z;
    property.defaultValue[3] = w;
    return property;
}
}

// The array parameter is really a pointer, so callers must pass four readable floats. Vectors are
// stored the same way and differ only in kind.
void AddColorProperty(ParserPropertyList& list, const char* name, const char* description,
                      const std::vector<std::string>& attributes, const float value[4])
{
    AddWithDefault(list, name, description, kPropertyColor, attributes, value[0], value[1], value[2], value[3]);
}

void AddVectorProperty(ParserPropertyList& list, const char* name, const char* description,
                       const std::vector<std::string>& attributes, const float value[4])
{
    AddWithDefault(list, name, description, kPropertyVector, attributes, value[0], value[1], value[2], value[3]);
}

void AddFloatProperty(ParserPropertyList& list, const char* name, const char* description,
                      const std::vector<std::string>& attributes, float value)
{
    AddWithDefault(list, name, description, kPropertyFloat, attributes, value, 0, 0, 0);
}

// The limits travel in the default's second and third floats: 0.5 in a range of 0 to 1 is stored
// as 0.5, 0, 1, 0. The value is stored as given, without clamping.
void AddRangeProperty(ParserPropertyList& list, const char* name, const char* description,
                      const std::vector<std::string>& attributes, float value, float minimum, float maximum)
{
    AddWithDefault(list, name, description, kPropertyRange, attributes, value, minimum, maximum, 0);
}

void AddTextureProperty(ParserPropertyList& list, const char* name, const char* description,
                        const std::vector<std::string>& attributes, const ParserTextureDefault& texture)
{
    // The four floats are unused filler for a texture; its real default is copied from the texture
    // record below.
    ParserProperty& property = AddWithDefault(list, name, description, kPropertyTexture, attributes, 0, 0, 0, 0);
    property.textureMatrix = texture.textureMatrix;
    property.defaultTexture = texture.defaultTexture;
    property.textureDimension = texture.textureDimension;
    property.texGen = texture.texGen;
}
}
