#pragma once
// Programs: the compiled variants of one GPU program of a pass, one per keyword combination, and
// the choice of the variant that best matches the enabled keywords, cached per requested set.

#include "Runtime/GfxDevice/ShaderRecords/SubProgram.h"
#include "Runtime/Shaders/Fragmora/ThreadSharedObject.h"

#include <cstdint>
#include <utility>
#include <unordered_map>
#include <vector>

namespace Fragmora
{
class Program final : public ThreadSharedObject
{
public:
    Program(int expectedVariants, int programType);
    // Every variant is destroyed through the current device, which frees it on its own thread.
    ~Program() override;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Takes the variant: kept when its GPU program exists and is supported (any on the unknown
    // renderer), otherwise destroyed and the program marked failed. Null changes nothing.
    void AddSubProgram(SubProgram* variant, uint64_t keywords);
    // A variant was added (or a fixed-function program id is set) and none failed.
    bool IsUsable() const;
    // The best variant for the requested keywords, or null; answered from the cache after the
    // first request of a set. outNew is cleared.
    SubProgram* FindSubProgram(uint64_t requested, bool& outNew);
    // The mesh channels all variants read; detects shadow variants first.
    uint32_t GetChannelMask();
    void DetectShadowVariants();
    // For every variant, BindSubProgramTextureChannels.
    void BindTextureChannels(VertexChannelAssigns& channels, const DevicePropertySheet& sheet) const;

    bool HasShadowVariants() const { return m_HasShadowVariants; }
    int GetProgramType() const { return m_ProgramType; }
    int32_t GetGpuProgramID() const { return m_GpuProgramID; }
    void SetGpuProgramID(int32_t id) { m_GpuProgramID = id; }
    int GetVariantCount() const { return static_cast<int>(m_Variants.size()); }
    SubProgram* GetVariant(int index) const { return m_Variants[index]; }
    // How many selections were computed rather than answered from the cache.
    int GetSelectionsComputed() const { return m_SelectionsComputed; }

private:
    std::vector<SubProgram*> m_Variants;
    std::vector<uint64_t> m_VariantKeywords;
    std::unordered_map<uint64_t, SubProgram*> m_SelectionCache;
    // Pass after pass asks for the same set: its answer is kept beside the map.
    uint64_t m_LastRequested = 0;
    SubProgram* m_LastChosen = nullptr;
    bool m_HasLastSelection = false;
    int32_t m_GpuProgramID = -1;
    int m_ProgramType;
    bool m_VariantAdded = false;
    bool m_VariantFailed = false;
    bool m_HasShadowVariants = false;
    int m_SelectionsComputed = 0;
};

// Binds the channel a texture-coordinate generation mode needs for texture i: the normal for sphere
// and cube maps (modes 1, 4, 5), nothing for object-linear (2), else the first uv channel to
// texcoord i.
void BindChannelsForTexGen(VertexChannelAssigns& channels, int texGen, int index);

// Binds, for texture parameter i of the variant's first table, the channels its property's
// texture-coordinate generation needs: the normal for sphere and cube maps (modes 1, 4, 5),
// nothing for object-linear (2), else the first uv channel to texcoord i. For passes with a
// fragment program and no vertex program.
void BindSubProgramTextureChannels(const SubProgram& variant, VertexChannelAssigns& channels,
                                   const DevicePropertySheet& sheet);

// Holds one reference to a program; copies hold one more.
class ProgramReference
{
public:
    ProgramReference() = default;
    // Takes a new reference to program.
    explicit ProgramReference(Program* program) : m_Program(program)
    {
        if (m_Program != nullptr)
            m_Program->AddRef();
    }
    ProgramReference(const ProgramReference& other) : ProgramReference(other.m_Program) {}
    ProgramReference& operator=(const ProgramReference& other)
    {
        ProgramReference copy(other);
        std::swap(m_Program, copy.m_Program);
        return *this;
    }
    ~ProgramReference() { Reset(); }

    void Reset()
    {
        if (m_Program != nullptr)
            m_Program->Release();
        m_Program = nullptr;
    }
    Program* Get() const { return m_Program; }

private:
    Program* m_Program = nullptr;
};

// Destroys a variant through the current device, which frees it on its own thread; directly when
// there is no device.
void DestroySubProgramThroughDevice(SubProgram* variant);

// The variant index the keyword choice rule picks for a requested set: each requested keyword a
// variant has counts 1, each keyword it has that was not requested costs 16; the first of equal
// scores wins. -1 without variants.
int ChooseVariant(const uint64_t* variantKeywords, int count, uint64_t requested);
}
