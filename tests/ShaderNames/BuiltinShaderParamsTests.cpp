/*
 * Checks the lookups between built-in shader names and their indices in both directions, for five
 * separate tables. One test walks each table whole, name to index and back, while the others pin
 * chosen indices, aliases, names that must not match, property IDs and vertex semantics. The round
 * trip alone would still pass if a table and its map were shifted together, so the pinned rows are
 * what hold the numbers in place. The finders report success by their return value and write the
 * index through a reference, which a failed search must leave as it was.
 */
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// One table seen from both sides: nameOf turns an index below count into a name and gives null
// outside that range, and find goes the other way. The plain function pointers let one loop run
// over tables that share no type.
struct BuiltinMap
{
    const char* what;
    int count;
    const char* (*nameOf)(int);
    bool (*find)(std::string_view, int&);
};

const BuiltinMap kMaps[] = {
    {"vectors", kBuiltinVectorCount, BuiltinShaderVectorName, BuiltinShaderParams::FindVectorParam},
    {"matrices", kBuiltinMatrixCount, BuiltinMatrixParamName, BuiltinShaderParams::FindMatrixParam},
    {"textures", kBuiltinTextureCount, BuiltinTextureName, BuiltinShaderParams::FindTextureParam},
    {"state matrices", kBuiltinStateMatrixCount, BuiltinStateMatrixName, BuiltinShaderParams::FindStateMatrixParam},
    {"instance vectors", kBuiltinInstanceVectorCount, BuiltinInstanceVectorName,
     BuiltinShaderParams::FindInstanceVectorParam},
};

TEST(BuiltinShaderParamsTest, EveryNameFindsItsOwnIndexInItsOwnMap)
{
    for (const BuiltinMap& map : kMaps)
    {
        for (int index = 0; index < map.count; ++index)
        {
            const char* name = map.nameOf(index);
            // Fatal, since a null name would next be turned into a string_view, which is undefined
            // behaviour.
            ASSERT_NE(name, nullptr) << map.what << " " << index;
            // No valid index is -1, so a find that returns true without writing its result fails
            // the comparison.
            int found = -1;
            EXPECT_TRUE(map.find(name, found)) << name;
            EXPECT_EQ(found, index) << name;
        }
        // The two nearest indices outside the table, one on each side, must give null rather than
        // a neighbour's memory.
        EXPECT_EQ(map.nameOf(-1), nullptr) << map.what;
        EXPECT_EQ(map.nameOf(map.count), nullptr) << map.what;
    }
}

TEST(BuiltinShaderParamsTest, TablesHoldTheirNamesAtTheirIndices)
{
    const struct
    {
        const char* (*nameOf)(int);
        int index;
        const char* name;
    } cases[] = {
        {BuiltinShaderVectorName, 0, "ovrin_LightColor0"},
        {BuiltinShaderVectorName, 32, "glstate_lightmodel_ambient"},
        {BuiltinShaderVectorName, 63, "_Time"},
        {BuiltinShaderVectorName, 100, "ovrin_RandomRotation16_TexelSize"},
        {BuiltinShaderVectorName, 117, "_glesFogParams"},
        {BuiltinMatrixParamName, 0, "ovrin_MatrixV"},
        {BuiltinMatrixParamName, 1, "glstate_matrix_projection"},
        {BuiltinMatrixParamName, 14, "_LightMatrix0"},
        {BuiltinTextureName, 0, "white"},
        {BuiltinTextureName, 13, "ovrin_RandomRotation16"},
        {BuiltinStateMatrixName, 0, "glstate_matrix_mvp"},
        {BuiltinStateMatrixName, 14, "_glesNormalMatrix"},
        {BuiltinInstanceVectorName, 0, "ovrin_Scale"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.nameOf(c.index), c.name) << c.index;
}

// An alias works only from name to index, so the round trip over the tables never meets it. For
// example glstate_light0_diffuse finds vector 0, whose name reads back as ovrin_LightColor0. The
// shadow matrix without a number is the same entry as number 0, index 5.
TEST(BuiltinShaderParamsTest, AliasesAnswerTheIndexOfTheNameTheyStandFor)
{
    const struct
    {
        bool (*find)(std::string_view, int&);
        const char* alias;
        int index;
    } cases[] = {
        {BuiltinShaderParams::FindVectorParam, "glstate_light0_diffuse", 0},
        {BuiltinShaderParams::FindVectorParam, "glstate_light3_diffuse", 3},
        {BuiltinShaderParams::FindVectorParam, "glstate_light2_position", 10},
        {BuiltinShaderParams::FindVectorParam, "glstate_light1_attenuation", 25},
        {BuiltinShaderParams::FindVectorParam, "glstate_light3_spotDirection", 19},
        {BuiltinShaderParams::FindMatrixParam, "ovrin_World2Shadow", 5},
        {BuiltinShaderParams::FindMatrixParam, "ovrin_World2Shadow0", 5},
        {BuiltinShaderParams::FindMatrixParam, "ovrin_World2Shadow1", 6},
        {BuiltinShaderParams::FindMatrixParam, "ovrin_World2Shadow3", 8},
    };
    for (const auto& c : cases)
    {
        int index = -1;
        EXPECT_TRUE(c.find(c.alias, index)) << c.alias;
        EXPECT_EQ(index, c.index) << c.alias;
    }
}

TEST(BuiltinShaderParamsTest, OtherNamesAreInNoMapAndLeaveTheIndexAlone)
{
    // Near misses: a trailing space, another letter case, or a number past the last one. They show
    // that the match is exact and covers the whole string.
    for (const char* name : {"", "white ", "White", "glstate_light4_diffuse", "ovrin_World2Shadow4", "ovrin_LightColor8",
                             "_glesfogparams", "ovrin_scale", "glstate_matrix_MVP", "_MainTex"})
        for (const BuiltinMap& map : kMaps)
        {
            int index = 77;
            EXPECT_FALSE(map.find(name, index)) << map.what << " '" << name << "'";
            EXPECT_EQ(index, 77);
        }
    // Each name is in its own map only.
    int index = -1;
    EXPECT_FALSE(BuiltinShaderParams::FindVectorParam("white", index));
    EXPECT_FALSE(BuiltinShaderParams::FindTextureParam("white_TexelSize", index));
    EXPECT_FALSE(BuiltinShaderParams::FindMatrixParam("glstate_matrix_mvp", index));
}

TEST(BuiltinShaderParamsTest, PropertyIDsDecodeToTheirTableOnly)
{
    const struct
    {
        uint32_t id;
        int vector, matrix, texture;
    } cases[] = {
        {0x40000000u, 0, -1, -1},  {0x40000075u, 117, -1, -1}, {0x40000076u, -1, -1, -1}, {0x80000000u, -1, 0, -1},
        {0x8000000Eu, -1, 14, -1}, {0x8000000Fu, -1, -1, -1},  {0xC0000000u, -1, -1, 0},   {0xC000000Du, -1, -1, 13},
        {0xC000000Eu, -1, -1, -1}, {0xFFFFFFFFu, -1, -1, -1},  {0u, -1, -1, -1},          {14u, -1, -1, -1},
    };
    for (const auto& c : cases)
    {
        // The rows hold unsigned values because IDs from 0x80000000 up are negative as int32_t,
        // and writing them so in a braced list would be a narrowing error.
        const int32_t id = static_cast<int32_t>(c.id);
        EXPECT_EQ(BuiltinVectorOfProperty(id), c.vector) << std::hex << c.id;
        EXPECT_EQ(BuiltinMatrixOfProperty(id), c.matrix) << std::hex << c.id;
        EXPECT_EQ(BuiltinTextureOfProperty(id), c.texture) << std::hex << c.id;
    }
}

TEST(BuiltinShaderParamsTest, SemanticsAreFoundByTheirUpperCaseForm)
{
    const struct
    {
        const char* semantic;
        int channel;
    } cases[] = {
        {"VERTEX", 0},    {"vertex", 0},      {"Normal", 1},  {"COLOR", 2}, {"texcoord", 3},   {"TEXCOORD0", -1},
        {"texcoord1", 4}, {"Texcoord2", -1},  {"tangent", 5}, {"", -1},     {"COLOUR", -1},    {"vertex ", -1},
        {"\xe9vertex", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindBuiltinNameIndex(c.semantic), c.channel) << c.semantic;
}
}
