/*
 * Lets a math test run the same operation through the engine and through GLM and compare the
 * results in the engine's own types. ToGlm and FromGlm carry values across, the Expect functions
 * compare them element by element or byte by byte, and RandomValues supplies inputs from a seed.
 */
#pragma once
// Conversions between the engine's math records and the reference library, and tolerant comparisons.

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Runtime/ObjectModel/Math/Matrix3x3.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace mathtest
{
inline glm::vec3 ToGlm(const Vector3f& v) { return glm::vec3(v.x, v.y, v.z); }
// GLM's constructor takes w first, while Quaternionf takes it last. Mixing them up would still
// compile.
inline glm::quat ToGlm(const Quaternionf& q) { return glm::quat(q.w, q.x, q.y, q.z); }
// Both libraries store matrices column by column, so the elements are copied in memory order
// without transposing.
inline glm::mat4 ToGlm(const Matrix4x4f& m) { return glm::make_mat4(m.GetPtr()); }
inline glm::mat3 ToGlm(const Matrix3x3f& m) { return glm::make_mat3(m.GetPtr()); }
inline Vector3f FromGlm(const glm::vec3& v) { return Vector3f(v.x, v.y, v.z); }
inline Quaternionf FromGlm(const glm::quat& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
inline Matrix4x4f FromGlm(const glm::mat4& m) { return Matrix4x4f(glm::value_ptr(m)); }
inline Matrix3x3f FromGlm(const glm::mat3& m) { return Matrix3x3f(glm::value_ptr(m)); }

inline void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// q and -q are the same rotation.
inline void ExpectSameRotation(const Quaternionf& actual, const Quaternionf& expected, float tolerance)
{
    // Flips the expected value when the two point to opposite sides: (0, 0, 0, -1) against (0, 0,
    // 0, 1) has a dot of -1 and passes.
    float sign = Dot(actual, expected) < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], sign * expected[i], tolerance) << "component " << i;
}

template <class Matrix>
void ExpectNear(const Matrix& actual, const Matrix& expected, float tolerance)
{
    // Taken from the storage size, which gives 9 or 16 elements.
    constexpr int count = sizeof(actual.m_Data) / sizeof(float);
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

template <class Matrix>
void ExpectBitwiseEqual(const Matrix& actual, const Matrix& expected)
{
    // Allows no tolerance and tells -0 from 0.
    EXPECT_EQ(std::memcmp(actual.m_Data, expected.m_Data, sizeof(actual.m_Data)), 0);
}

// Deterministic pseudo-random values so that every run sees the same cases.
class RandomValues
{
public:
    explicit RandomValues(unsigned seed) : m_Engine(seed) {}

    // The engine holds the only state kept between calls, so every draw shifts the values that
    // follow it.
    float Next(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_Engine); }
    Vector3f NextVector(float lo, float hi) { return Vector3f(Next(lo, hi), Next(lo, hi), Next(lo, hi)); }
    Quaternionf NextRotation()
    {
        return Normalize(Quaternionf(Next(-1, 1), Next(-1, 1), Next(-1, 1), Next(-1, 1)));
    }
    Matrix4x4f NextMatrix(float lo, float hi)
    {
        Matrix4x4f m;
        for (int i = 0; i < 16; ++i)
            m[i] = Next(lo, hi);
        return m;
    }

private:
    std::mt19937 m_Engine;
};
}
