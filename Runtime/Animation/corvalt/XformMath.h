#pragma once
// The arithmetic every pose operation shares: lane-wise four-float operations, the Hamilton
// product, and reciprocals and reciprocal square roots from a hardware estimate refined by two
// Newton steps instead of divisions. The operations are written once over a lane backend: SSE2,
// the build's baseline, and a scalar one for other hosts that agrees with it within 1e-6.

#include "Runtime/Animation/corvalt/Math.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvalt::math
{
// Scalar lanes: exact reciprocals stand in for the estimates, the Newton steps are the same.
struct ScalarLanes
{
    struct v4
    {
        float l[4];
    };
    static v4 Load(const float4& f) { return {{f.x, f.y, f.z, f.w}}; }
    static float4 Store(v4 v) { return {v.l[0], v.l[1], v.l[2], v.l[3]}; }
    static v4 Set(float x, float y, float z, float w) { return {{x, y, z, w}}; }
    static v4 Splat(float f) { return {{f, f, f, f}}; }
    template <class Op> static v4 Each(v4 a, v4 b, Op op)
    {
        return {{op(a.l[0], b.l[0]), op(a.l[1], b.l[1]), op(a.l[2], b.l[2]), op(a.l[3], b.l[3])}};
    }
    static v4 Add(v4 a, v4 b)
    {
        return Each(a, b, [](float x, float y) { return x + y; });
    }
    static v4 Sub(v4 a, v4 b)
    {
        return Each(a, b, [](float x, float y) { return x - y; });
    }
    static v4 Mul(v4 a, v4 b)
    {
        return Each(a, b, [](float x, float y) { return x * y; });
    }
    static v4 Min(v4 a, v4 b)
    {
        return Each(a, b, [](float x, float y) { return y < x ? y : x; });
    }
    static v4 Max(v4 a, v4 b)
    {
        return Each(a, b, [](float x, float y) { return y > x ? y : x; });
    }
    template <int A, int B, int C, int D> static v4 Shuffle(v4 v)
    {
        return {{v.l[A], v.l[B], v.l[C], v.l[D]}};
    }
    static v4 RecipEstimate(v4 v)
    {
        return Each(v, v, [](float x, float) { return 1.0f / x; });
    }
    static v4 RsqrtEstimate(v4 v)
    {
        return Each(v, v, [](float x, float) { return 1.0f / std::sqrt(x); });
    }
};

#if defined(__SSE2__)
struct Sse2Lanes
{
    using v4 = __m128;
    static v4 Load(const float4& f) { return _mm_load_ps(&f.x); }
    static float4 Store(v4 v)
    {
        float4 f;
        _mm_store_ps(&f.x, v);
        return f;
    }
    static v4 Set(float x, float y, float z, float w) { return _mm_setr_ps(x, y, z, w); }
    static v4 Splat(float f) { return _mm_set1_ps(f); }
    static v4 Add(v4 a, v4 b) { return _mm_add_ps(a, b); }
    static v4 Sub(v4 a, v4 b) { return _mm_sub_ps(a, b); }
    static v4 Mul(v4 a, v4 b) { return _mm_mul_ps(a, b); }
    static v4 Min(v4 a, v4 b) { return _mm_min_ps(a, b); }
    static v4 Max(v4 a, v4 b) { return _mm_max_ps(a, b); }
    template <int A, int B, int C, int D> static v4 Shuffle(v4 v)
    {
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(D, C, B, A));
    }
    static v4 RecipEstimate(v4 v) { return _mm_rcp_ps(v); }
    static v4 RsqrtEstimate(v4 v) { return _mm_rsqrt_ps(v); }
};
using DefaultLanes = Sse2Lanes;
#else
using DefaultLanes = ScalarLanes;
#endif

template <class L> struct Ops
{
    using v4 = typename L::v4;

    // The dot product of all four lanes, in every lane.
    static v4 Dot4(v4 a, v4 b)
    {
        const v4 m = L::Mul(a, b);
        const v4 pairs = L::Add(m, L::template Shuffle<1, 0, 3, 2>(m));
        return L::Add(pairs, L::template Shuffle<2, 3, 0, 1>(pairs));
    }

    static v4 Recip(v4 a)
    {
        const v4 maxFloat = L::Splat(std::numeric_limits<float>::max());
        const v4 lowest = L::Splat(-std::numeric_limits<float>::max());
        const v4 two = L::Splat(2.0f);
        auto clamp = [&](v4 v) { return L::Max(lowest, L::Min(maxFloat, v)); };
        v4 x = clamp(L::RecipEstimate(a));
        x = clamp(L::Mul(x, L::Sub(two, L::Mul(a, x))));
        return L::Mul(x, L::Sub(two, L::Mul(a, x)));
    }

    static v4 Rsqrt(v4 a)
    {
        const v4 half = L::Splat(0.5f);
        const v4 threeHalves = L::Splat(1.5f);
        v4 y = L::RsqrtEstimate(a);
        for (int step = 0; step < 2; ++step)
            y = L::Mul(y, L::Sub(threeHalves, L::Mul(L::Mul(half, a), L::Mul(y, y))));
        return y;
    }

    static v4 Normalize(v4 v) { return L::Mul(v, Rsqrt(Dot4(v, v))); }

    static v4 Conj(v4 q) { return L::Mul(q, L::Set(-1, -1, -1, 1)); }

    // a ⊗ b: b applies first.
    static v4 QuatMul(v4 a, v4 b)
    {
        const v4 ax = L::template Shuffle<0, 0, 0, 0>(a);
        const v4 ay = L::template Shuffle<1, 1, 1, 1>(a);
        const v4 az = L::template Shuffle<2, 2, 2, 2>(a);
        const v4 aw = L::template Shuffle<3, 3, 3, 3>(a);
        v4 r = L::Mul(aw, b);
        r = L::Add(r, L::Mul(ax, L::Mul(L::template Shuffle<3, 2, 1, 0>(b), L::Set(1, -1, 1, -1))));
        r = L::Add(r, L::Mul(ay, L::Mul(L::template Shuffle<2, 3, 0, 1>(b), L::Set(1, 1, -1, -1))));
        return L::Add(r, L::Mul(az, L::Mul(L::template Shuffle<1, 0, 3, 2>(b), L::Set(-1, 1, 1, -1))));
    }

    // The x, y, z lanes of a × b; the w lane is 0.
    static v4 Cross(v4 a, v4 b)
    {
        const v4 lhs = L::Mul(L::template Shuffle<1, 2, 0, 3>(a), L::template Shuffle<2, 0, 1, 3>(b));
        return L::Sub(lhs, L::Mul(L::template Shuffle<2, 0, 1, 3>(a), L::template Shuffle<1, 2, 0, 3>(b)));
    }

    // q ⊗ v ⊗ conj(q) for a unit q, as v + w·t + (q × t) with t = 2 (q × v).
    static v4 Rotate(v4 q, v4 v)
    {
        const v4 t = L::Mul(L::Splat(2.0f), Cross(q, v));
        return L::Add(L::Add(v, L::Mul(L::template Shuffle<3, 3, 3, 3>(q), t)), Cross(q, t));
    }

    // parent ∘ child, the child given relative to the parent.
    static void Compose(v4 pt, v4 pq, v4 ps, v4 ct, v4 cq, v4 cs, xform& out)
    {
        out.t = L::Store(L::Add(pt, Rotate(pq, L::Mul(ps, ct))));
        out.q = L::Store(Normalize(QuatMul(pq, cq)));
        out.s = L::Store(L::Mul(ps, cs));
    }
    static xform Compose(const xform& parent, const xform& child)
    {
        xform out;
        Compose(L::Load(parent.t), L::Load(parent.q), L::Load(parent.s), L::Load(child.t), L::Load(child.q),
                L::Load(child.s), out);
        return out;
    }

    // parent⁻¹ ∘ child, both given in the same space.
    static xform InverseCompose(const xform& parent, const xform& child)
    {
        const v4 invQ = Conj(L::Load(parent.q));
        const v4 invS = Recip(L::Load(parent.s));
        xform out;
        out.t = L::Store(L::Mul(Rotate(invQ, L::Sub(L::Load(child.t), L::Load(parent.t))), invS));
        out.q = L::Store(Normalize(QuatMul(invQ, L::Load(child.q))));
        out.s = L::Store(L::Mul(L::Load(child.s), invS));
        return out;
    }

    static float4 QuatMul(const float4& a, const float4& b)
    {
        return L::Store(QuatMul(L::Load(a), L::Load(b)));
    }
    static float4 Normalize(const float4& v) { return L::Store(Normalize(L::Load(v))); }
    static float4 Recip(const float4& v) { return L::Store(Recip(L::Load(v))); }
    static float4 Rotate(const float4& q, const float4& v)
    {
        return L::Store(Rotate(L::Load(q), L::Load(v)));
    }
};

using DefaultOps = Ops<DefaultLanes>;

inline float4 quatMul(const float4& a, const float4& b)
{
    return DefaultOps::QuatMul(a, b);
}
inline float4 quatConj(const float4& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}
inline float4 normalize(const float4& v)
{
    return DefaultOps::Normalize(v);
}
inline float4 rcp(const float4& v)
{
    return DefaultOps::Recip(v);
}
inline float4 rotate(const float4& q, const float4& v)
{
    return DefaultOps::Rotate(q, v);
}
inline xform compose(const xform& parent, const xform& child)
{
    return DefaultOps::Compose(parent, child);
}
inline xform inverseCompose(const xform& parent, const xform& child)
{
    return DefaultOps::InverseCompose(parent, child);
}
// The unit rotation the fraction of the way along the shorter arc from one unit rotation to
// another; nearly equal rotations blend linearly, where the sines would lose their precision.
inline float4 slerp(const float4& from, float4 to, float fraction)
{
    float cosine = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
    if (cosine < 0)
    {
        to = {-to.x, -to.y, -to.z, -to.w};
        cosine = -cosine;
    }
    float a = 1 - fraction, b = fraction;
    if (cosine < 0.9999f)
    {
        const float angle = std::acos(cosine);
        const float sine = std::sin(angle);
        a = std::sin(a * angle) / sine;
        b = std::sin(b * angle) / sine;
    }
    return normalize({from.x * a + to.x * b, from.y * a + to.y * b, from.z * a + to.z * b, from.w * a + to.w * b});
}
} // namespace corvalt::math

namespace corvalt
{
// Lane-wise arithmetic on the records, for code off the per-node paths.
inline float4 operator+(const float4& a, const float4& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline float4 operator-(const float4& a, const float4& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline float4 operator*(const float4& a, const float4& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}
inline float4 operator*(const float4& a, float f)
{
    return {a.x * f, a.y * f, a.z * f, a.w * f};
}
} // namespace corvalt
