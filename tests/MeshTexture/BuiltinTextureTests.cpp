// The built-in textures on the recording device: their texels against a numpy float32 model of
// the formulas (random rotations from the xorshift state, ramp, radial falloff, the falloff lookup
// from the light attenuation, dither slices), their bindings under the global names with the
// "_TexelSize" vectors, and the default textures per dimension with and without 3D support.

#include "Runtime/MeshTexture/BuiltinTextures.h"
#include "Runtime/MeshTexture/Cubemap.h"
#include "Runtime/MeshTexture/LightAttenuation.h"
#include "Runtime/MeshTexture/Texture3D.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "tests/MeshTexture/TextureTestSupport.h"
#include "tests/Support/TestSupport.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace texturetest
{
namespace
{
// The script writes six parts to stdout back to back with no headers: 1024 + 2048 + 4096 + 2048 +
// 1024 + 256 = 10496 bytes. RunModel cuts them apart by size alone, so a part added, dropped or
// moved here needs the same change there. The arithmetic is wrapped in float32 so that each step
// rounds as single precision does; only the sine and cosine are taken in double and then rounded.
// Staying in double would let single texels differ by one.
const char* const kBuiltinModel = R"(
import numpy as np, sys
f32 = np.float32
out = sys.stdout.buffer
# Random rotations: xorshift128 from the state seed 0 gives, one step per texel.
x, y, z, w = 0, 1, 0x6C078966, 0x714ACB3F
M = 0xffffffff
def byte(v):
    u = f32(0.5) * v + f32(0.5)
    return 255 if u > f32(1) else int(max(f32(0), u) * f32(255) + f32(0.5))
rot = []
for i in range(256):
    t = (x ^ (x << 11)) & M
    x, y, z = y, z, w
    w = (w ^ (w >> 19) ^ t ^ (t >> 8)) & M
    angle = f32(2) * f32(np.pi) * f32(w & 0x7FFFFF) * f32(1.1920930e-07)
    c = f32(np.cos(np.float64(angle))); s = f32(np.sin(np.float64(angle)))
    rot += [byte(c), byte(-s), byte(s), byte(c)]
out.write(bytes(rot))
# Ramp 256x2: (x, x, x, x) in both rows.
out.write(bytes([v for row in range(2) for v in range(256) for _ in range(4)]))
# Radial falloff 64x64.
radial = []
for j in range(64):
    for i in range(64):
        dx = f32(i - 32) / f32(32); dy = f32(j - 32) / f32(32)
        r2 = dx * dx + dy * dy
        radial.append(0 if r2 > f32(1) else int((f32(1) - r2) * f32(255) + f32(0.5)))
out.write(bytes(radial))
# Falloff lookup 1024x1, 16 and 8 bits.
def atten(d):
    a = f32(1) / (f32(25) * d + f32(1))
    if d < f32(0.64000005): return a
    if d > f32(1): return f32(0)
    return a * ((d - f32(0.64000005)) / f32(-0.35999995) + f32(1))
values = [atten(f32(i) / f32(1024)) for i in range(1024)]
out.write(np.array([int(v * f32(65535) + f32(0.5)) for v in values], np.uint16).tobytes())
out.write(bytes([int(v * f32(255) + f32(0.5)) for v in values]))
# Dither mask 4x4x16.
order = [0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5]
out.write(bytes([255 if (order[j] < s if s < 8 else order[j] >= 15 - s) else 0 for s in range(16) for j in range(16)]))
)";

// The expected texels as raw bytes. lookup16 holds 1024 uint16 values in numpy's native byte
// order, two bytes each, so it compares directly with the memory of an Alpha16 texture.
struct Model
{
    std::vector<uint8_t> rotations, ramp, radial, lookup16, lookup8, dither;
};

// Uses EXPECT checks because a function that returns a value cannot use gtest's ASSERT macros.
// After a failed run the parts stay empty or incomplete, and the comparisons in the test fail as
// well.
Model RunModel()
{
    ovrintest::TemporaryFolder folder;
    const std::string script = folder.Path() + "/builtin_model.py";
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before python opens it.
    std::ofstream(script) << kBuiltinModel;
    int status = -1;
    const std::string output = ovrintest::RunCommandOutput("/usr/bin/python3 " + script, &status);
    EXPECT_EQ(status, 0) << output.substr(0, 400);
    Model model;
    size_t at = 0;
    // The order and sizes mirror the script's writes. The first pair fixes the element type that
    // the braced entries after it take.
    for (auto [part, size] : {std::pair{&model.rotations, 1024}, {&model.ramp, 2048}, {&model.radial, 4096},
                              {&model.lookup16, 2048}, {&model.lookup8, 1024}, {&model.dither, 256}})
    {
        // Output that is too short leaves this part and the later ones empty instead of reading
        // past its end.
        if (at + size_t(size) > output.size())
            break;
        part->assign(output.begin() + ptrdiff_t(at), output.begin() + ptrdiff_t(at + size_t(size)));
        at += size_t(size);
    }
    // Bytes left over mean that the script and the size table above disagree.
    EXPECT_EQ(at, output.size());
    return model;
}

// Null data becomes an empty vector, so a texture without pixels fails the comparison with a model
// part instead of crashing the test.
std::vector<uint8_t> Bytes(const uint8_t* data, size_t size)
{
    return data != nullptr ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

class BuiltinTextureTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // Creating the built-in textures while they exist makes nothing new, so textures left by
        // an earlier test would ignore the capabilities this test sets.
        DestroyBuiltinTextures();
    }
    void TearDown() override
    {
        DestroyBuiltinTextures();
        TextureTest::TearDown();
    }
    // The texture bound under the built-in name, by index in the device's table.
    const Fragmora::BuiltinTexEnv& Bound(const char* name)
    {
        // The name table and the device's texture table share their index, so a position found by
        // name is also the position of the binding.
        for (int index = 0; index < kBuiltinTextureCount; ++index)
            if (std::string(BuiltinTextureName(index)) == name)
                return device.GetBuiltinParamValues().textures[index];
        // A reference has to be returned, so an unknown name records a failure and hands out entry
        // 0. The test carries on with that entry.
        ADD_FAILURE() << name;
        return device.GetBuiltinParamValues().textures[0];
    }
    const Vector4f& TexelSize(const char* name)
    {
        // The vector's name is the texture's name plus the suffix. A negative index means it was
        // not found; it is clamped to 0 below so that the recorded failure does not also index
        // before the table.
        const int index = FindBuiltinShaderVector(std::string(name) + "_TexelSize");
        EXPECT_GE(index, 0) << name;
        return device.GetBuiltinParamValues().vectors[std::max(index, 0)];
    }
    // The live texture of the class with the device texture id bound under the name.
    template <class T> T* BoundTexture(const char* name)
    {
        // The device knows textures only by id, so the object is found the other way round: list
        // the live instances of the class, cast each one, and take the first whose own texture id
        // equals the bound one. Null means that no live texture of this class is bound there.
        std::vector<int> ids;
        Object::FindInstanceIDsOfClassID(T::kClassID, &ids, false);
        for (int id : ids)
            if (T* texture = ObjectCast<T>(Object::FindByInstanceIDUnlocked(id));
                texture != nullptr && texture->GetTextureID() == Bound(name).textureID)
                return texture;
        return nullptr;
    }
};

TEST_F(BuiltinTextureTest, TexelsEqualTheFormulas)
{
    const Model model = RunModel();
    GetGraphicsCaps().has3DTexture = true;
    for (bool sixteenBit : {true, false})
    {
        SCOPED_TRACE(sixteenBit ? "Alpha16 lookup" : "Alpha8 lookup");
        // The lookup's format is chosen when it is created, so each pass destroys the textures,
        // sets the capability and only then creates them again. Setting it after the creation
        // would test the same format twice.
        DestroyBuiltinTextures();
        GetGraphicsCaps().supportsTextureFormat[kTexFormatAlpha16] = sixteenBit;
        CreateBuiltinTextures();
        AssignBuiltinTexturesToDevice();

        Texture2D* rotations = BoundTexture<Texture2D>("ovrin_RandomRotation16");
        Texture2D* ramp = BoundTexture<Texture2D>("grayscaleRamp");
        ASSERT_NE(rotations, nullptr);
        ASSERT_NE(ramp, nullptr);
        EXPECT_EQ(Bytes(rotations->GetRawImageData(), 1024), model.rotations);
        EXPECT_EQ(Bytes(ramp->GetRawImageData(), 2048), model.ramp);
        // Texel 200 of the second row: byte 4 x (256 + 200) = 1824 holds 200, as in the first row.
        EXPECT_EQ(ramp->GetRawImageData()[4 * (256 + 200)], 200);

        Texture2D* radial = Texture2D::GetBuiltinRadialFalloffTexture();
        ASSERT_NE(radial, nullptr);
        EXPECT_EQ(radial->GetTextureFormat(), kTexFormatAlpha8);
        EXPECT_EQ(Bytes(radial->GetRawImageData(), 4096), model.radial);
        // Three texels worked by hand. The corner has dx = dy = -1, so r2 = 2 lies outside the
        // circle and gives 0. Texel 32 of row 0 has r2 = 1, which is on the edge and still inside,
        // but 1 - r2 is 0. The centre has r2 = 0 and gives 255.
        EXPECT_EQ(radial->GetRawImageData()[0], 0);
        EXPECT_EQ(radial->GetRawImageData()[32], 0);
        EXPECT_EQ(radial->GetRawImageData()[32 * 64 + 32], 255);
        EXPECT_EQ(radial->GetSettings().m_WrapMode, 1);

        Texture2D* lookup = Texture2D::GetBuiltinFalloffLookupTexture();
        ASSERT_NE(lookup, nullptr);
        EXPECT_EQ(lookup->GetTextureFormat(), sixteenBit ? kTexFormatAlpha16 : kTexFormatAlpha8);
        const std::vector<uint8_t> texels = Bytes(lookup->GetRawImageData(), sixteenBit ? 2048 : 1024);
        EXPECT_EQ(texels, sixteenBit ? model.lookup16 : model.lookup8);
        // The first texel is full strength: 255 in 8 bits, or the low byte of 65535. The last has
        // d = 1023 / 1024, where attenuation times fade is about 0.0001. That is 7 in 16 bits,
        // whose high byte comes last and is 0, and it rounds to 0 in 8 bits.
        EXPECT_EQ(texels[0], 255);
        EXPECT_EQ(texels.back(), 0);

        const Texture3D* dither = BoundTexture<Texture3D>("_DitherMaskLOD");
        ASSERT_NE(dither, nullptr);
        // In the model slice 0 is empty, slice 7 has 7 of its 16 texels set, slice 8 has 9 and
        // slice 15 is full. No slice has exactly half of them set.
        EXPECT_EQ(Bytes(dither->GetData(), 256), model.dither);
        EXPECT_EQ(dither->GetSettings().m_FilterMode, 0);
        EXPECT_TRUE(dither->IsUploaded());
    }
    // 0.64f lies just below the fade's start at 0.64000005, so the plain formula holds: 1 / (25 x
    // 0.64 + 1) = 1 / 17. Beyond a distance of 1 the result is 0.
    EXPECT_EQ(ComputeLightAttenuation(0.64f), 1.0f / 17.0f);
    EXPECT_EQ(ComputeLightAttenuation(1.5f), 0.0f);
}

TEST_F(BuiltinTextureTest, TexturesAreBoundUnderTheirGlobalNamesWithTheirTexelSizes)
{
    GetGraphicsCaps().has3DTexture = true;
    CreateBuiltinTextures();
    AssignBuiltinTexturesToDevice();
    const Texture2D* white = Texture2D::GetWhiteTexture();
    const Texture2D* black = Texture2D::GetBlackTexture();
    ASSERT_NE(white, nullptr);
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(white->GetRawImageData()[0], 255);
    EXPECT_EQ(black->GetRawImageData()[3], 0);
    EXPECT_EQ(white->GetHideFlags(), 13u);
    EXPECT_EQ(GetBlackTextureID(), black->GetTextureID());
    EXPECT_EQ(Bound("white").textureID, white->GetTextureID());
    for (const char* name : {"black", "lightmap", "ovrin_Lightmap", "ovrin_LightmapInd", "ovrin_LightmapThird"})
        EXPECT_EQ(Bound(name).textureID, black->GetTextureID()) << name;
    // Both spellings are separate names in the table and must lead to the same texture.
    EXPECT_EQ(Bound("gray").textureID, Bound("grey").textureID);
    EXPECT_EQ(Bound("grayscaleRamp").textureID, Bound("greyscaleRamp").textureID);
    EXPECT_NE(Bound("red").textureID, 0);
    EXPECT_NE(Bound("bump").textureID, 0);
    EXPECT_EQ(Bound("_DitherMaskLOD").dimension, 3);
    struct Case
    {
        const char* name;
        float width, height;
    };
    // Each vector is (1 / width, 1 / height, width, height); for the ramp that is (0.00390625,
    // 0.5, 256, 2). The sides are powers of two, so the reciprocals are exact and can be compared
    // for equality. The depth of the dither mask has no place in its vector.
    const Case sizes[] = {{"white", 4, 4}, {"grey", 4, 4}, {"greyscaleRamp", 256, 2}, {"bump", 4, 4},
                          {"ovrin_LightmapThird", 4, 4}, {"_DitherMaskLOD", 4, 4}, {"ovrin_RandomRotation16", 16, 16}};
    for (const Case& c : sizes)
    {
        const Vector4f& size = TexelSize(c.name);
        EXPECT_EQ(size.x, 1.0f / c.width) << c.name;
        EXPECT_EQ(size.y, 1.0f / c.height) << c.name;
        EXPECT_EQ(size.z, c.width) << c.name;
        EXPECT_EQ(size.w, c.height) << c.name;
    }
    // Dimension 2 is a flat texture, 3 a volume and 4 a cube. Dimension 5 gets the flat default,
    // and 1 has no default and gives 0.
    EXPECT_NE(GetDefaultTextureIdForDimension(2), 0);
    EXPECT_EQ(GetDefaultTextureIdForDimension(5), GetDefaultTextureIdForDimension(2));
    EXPECT_NE(GetDefaultTextureIdForDimension(3), 0);
    EXPECT_NE(GetDefaultTextureIdForDimension(4), 0);
    EXPECT_EQ(GetDefaultTextureIdForDimension(1), 0);
    ASSERT_FALSE(device.cubeUploads.empty());
    // The default cube's upload is 24 bytes, four for each of the six faces, all of them 128.
    EXPECT_EQ(device.cubeUploads.back().data, std::vector<uint8_t>(24, 128));
    // A second creation makes nothing more.
    const size_t uploads = device.uploads.size();
    CreateBuiltinTextures();
    EXPECT_EQ(device.uploads.size(), uploads);
}

TEST_F(BuiltinTextureTest, WithoutThreeDimensionalTexturesThereIsNoVolumeAndNoDitherMask)
{
    // Set before the creation, which decides then whether to make the volume textures. The name
    // "_DitherMaskLOD" stays in the table; only its binding is empty, with id 0.
    GetGraphicsCaps().has3DTexture = false;
    CreateBuiltinTextures();
    AssignBuiltinTexturesToDevice();
    EXPECT_EQ(GetDefaultTextureIdForDimension(3), 0);
    EXPECT_EQ(Bound("_DitherMaskLOD").textureID, 0);
    EXPECT_FALSE(Bound("_DitherMaskLOD").HasTexture());
    EXPECT_TRUE(device.volumeUploads.empty());
}
}
}
