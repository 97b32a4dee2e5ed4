#pragma once
// A fixture for mesh tests: the engine started, meshes made for the test and deleted after it,
// the log captured, and a mesh's stored bytes.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace meshtest
{
class MeshTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            Object::DeleteObject(mesh);
    }
    Mesh* NewMesh()
    {
        m_Meshes.push_back(CreateObjectFromCode<Mesh>());
        return m_Meshes.back();
    }
    static std::vector<uint8_t> Write(Mesh& mesh, uint32_t options = 0)
    {
        std::vector<uint8_t> bytes;
        WriteObjectToBuffer(mesh, bytes, options);
        return bytes;
    }

    ovrintest::LogCapture log;

private:
    std::vector<Mesh*> m_Meshes;
};
}
