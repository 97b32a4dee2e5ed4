/*
 * Holds the bone indices and weights of one vertex and offers two kinds of equality over them.
 * Both need the bones to match slot by slot. The operators then accept a tiny difference in the
 * weights, while EqualsBody compares each weight on its own and is the one to pair with the hash.
 */
#pragma once
// OvrinEngine.Mesh and OvrinEngine.BoneWeight (Mesh.tav): a mesh made or edited from scripts
// through its internal calls, and the four bone influences of one vertex.

#include "Managed/Engine/Rendering/Mesh.tav.h"
#include "Managed/Engine/Math/ManagedFloat.h"

#include <cstdint>

// BoneWeight's bodies are inline, so callers compile through them: the generated header includes
// this file last.
namespace ovrinengine
{
// Takes copies because the getters are not const, while EqualsBody passes in a const object. Slot
// order counts: bones 1, 2 and bones 2, 1 differ even when their weights are swapped to match.
inline bool BoneWeightSameBones(BoneWeight a, BoneWeight b)
{
    return a.get_boneIndex0() == b.get_boneIndex0() && a.get_boneIndex1() == b.get_boneIndex1() &&
           a.get_boneIndex2() == b.get_boneIndex2() && a.get_boneIndex3() == b.get_boneIndex3();
}

inline float BoneWeight::get_weight0() { return m_Weight0; }
inline float BoneWeight::get_weight1() { return m_Weight1; }
inline float BoneWeight::get_weight2() { return m_Weight2; }
inline float BoneWeight::get_weight3() { return m_Weight3; }
inline int32_t BoneWeight::get_boneIndex0() { return m_BoneIndex0; }
inline int32_t BoneWeight::get_boneIndex1() { return m_BoneIndex1; }
inline int32_t BoneWeight::get_boneIndex2() { return m_BoneIndex2; }
inline int32_t BoneWeight::get_boneIndex3() { return m_BoneIndex3; }
inline void BoneWeight::set_weight0(float value) { m_Weight0 = value; }
inline void BoneWeight::set_weight1(float value) { m_Weight1 = value; }
inline void BoneWeight::set_weight2(float value) { m_Weight2 = value; }
inline void BoneWeight::set_weight3(float value) { m_Weight3 = value; }
inline void BoneWeight::set_boneIndex0(int32_t value) { m_BoneIndex0 = value; }
inline void BoneWeight::set_boneIndex1(int32_t value) { m_BoneIndex1 = value; }
inline void BoneWeight::set_boneIndex2(int32_t value) { m_BoneIndex2 = value; }
inline void BoneWeight::set_boneIndex3(int32_t value) { m_BoneIndex3 = value; }

inline int32_t BoneWeight::GetHashCodeBody()
{
    // Different shifts make the slot matter: bone index 3 contributes 3 in slot 0, 12 in slot 1, 0
    // in slot 2 and 1 in slot 3. Weights that are only nearly equal can hash differently.
    return m_BoneIndex0 ^ ShiftLeft(m_BoneIndex1, 2) ^ (m_BoneIndex2 >> 2) ^ (m_BoneIndex3 >> 1) ^
           ShiftLeft(SingleHash(m_Weight0), 5) ^ ShiftLeft(SingleHash(m_Weight1), 4) ^
           (SingleHash(m_Weight2) >> 4) ^ (SingleHash(m_Weight3) >> 3);
}

inline bool BoneWeight::EqualsBody(TavrecObjectHeader* other)
{
    const BoneWeight* that = Unboxed<BoneWeight>(other);
    // The null test comes first, so an object that is not a BoneWeight gives false before any
    // field is read.
    return that != nullptr && BoneWeightSameBones(*this, *that) && SingleEquals(m_Weight0, that->m_Weight0) &&
           SingleEquals(m_Weight1, that->m_Weight1) && SingleEquals(m_Weight2, that->m_Weight2) &&
           SingleEquals(m_Weight3, that->m_Weight3);
}

inline bool BoneWeight::op_EqualityBody(BoneWeight lhs, BoneWeight rhs)
{
    // Vector4 ==: the squared length of the weights' difference below 9.99999944e-11.
    const float d0 = lhs.m_Weight0 - rhs.m_Weight0, d1 = lhs.m_Weight1 - rhs.m_Weight1;
    const float d2 = lhs.m_Weight2 - rhs.m_Weight2, d3 = lhs.m_Weight3 - rhs.m_Weight3;
    // The bones must match exactly. One weight off by 0.000005 gives 2.5e-11 and still counts as
    // equal; off by 0.00002 gives 4e-10 and does not.
    return BoneWeightSameBones(lhs, rhs) && NearlyEqualSquared(d0 * d0 + d1 * d1 + d2 * d2 + d3 * d3);
}

inline bool BoneWeight::op_InequalityBody(BoneWeight lhs, BoneWeight rhs)
{
    return !op_Equality(lhs, rhs);
}
}
