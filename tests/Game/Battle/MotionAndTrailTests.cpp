// The small motion scripts and the weapon trail under the engine's stepped clock: turns at the
// defaults and at time scale 0; the trail's sampling rule, its strip, emit time and sample life.

#include "Game/Battle/MeleeWeaponTrail.tav.h"
#include "Game/Battle/Rotate.tav.h"
#include "Game/Battle/RotateXYZ.tav.h"
#include "Game/Battle/SM_rotateThis.tav.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "libtavrec/gc/Root.h"
#include "tests/Game/Battle/BattleFixture.h"

#include <cmath>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::MeleeWeaponTrail;

// Gives the angle between two unit quaternions in degrees, as twice the arc cosine of their dot
// product. A dot of 0.7071 gives 2 * 45 = 90.
float AngleBetween(const engine::Quaternion& a, const engine::Quaternion& b)
{
    // A quaternion and its negative are the same rotation, so the sign is dropped; with it such a
    // pair would measure 360 degrees rather than 0.
    const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    // Rounding can leave the dot of two equal rotations slightly above 1, where acos gives NaN and
    // the comparison in the test would fail.
    return 2.0f * std::acos(std::min(dot, 1.0f)) * 57.29578f;
}

enum class Spinner { RotateXYZ, Rotate, SM_rotateThis };

tavrec::vm::Ref<tavrec::vm::corlib::SystemType> TypeOf(Spinner spinner)
{
    switch (spinner)
    {
    case Spinner::RotateXYZ: return engine::TypeObjectOf<gamebattle::RotateXYZ>();
    case Spinner::Rotate: return engine::TypeObjectOf<gamebattle::Rotate>();
    default: return engine::TypeObjectOf<gamebattle::SM_rotateThis>();
    }
}

TEST_F(BattleTest, MotionScriptsTable)
{
    struct Case
    {
        const char* what;
        Spinner spinner;
        bool world;
        float timeScale;
        engine::Vector3 euler; // the turn after one frame of 0.5 s
    };
    const Case cases[] = {
        {"RotateXYZ, 40 about each world axis", Spinner::RotateXYZ, true, 1.0f, {40, 40, 40}},
        {"Rotate, 40 about the world's Y", Spinner::Rotate, true, 1.0f, {0, 40, 0}},
        {"SM_rotateThis, 45 about its own X", Spinner::SM_rotateThis, false, 1.0f, {45, 0, 0}},
        {"RotateXYZ at time scale 0", Spinner::RotateXYZ, true, 0.0f, {0, 0, 0}},
        {"Rotate at time scale 0", Spinner::Rotate, true, 0.0f, {0, 0, 0}},
        {"SM_rotateThis at time scale 0", Spinner::SM_rotateThis, false, 0.0f, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<engine::GameObject> go = MakeObject("spinner");
        go->get_transform()->set_position(engine::Vector3{0, 2, 0});
        go->AddComponent(TypeOf(c.spinner));
        Frame(0.1f); // its start
        // Read after the start frame, so a turn made in that frame is already part of the starting
        // rotation and only the two long frames are measured.
        const engine::Quaternion before = go->get_transform()->get_rotation();
        GetTimeManager().SetTimeScale(c.timeScale);
        Frame(0.5f);
        Frame(0.5f);
        // Put back before the next case, whose start frame would otherwise run at the scale this
        // one left.
        GetTimeManager().SetTimeScale(1);
        // Two turns of a frame of 0.5 s each, before the rotation it had (world) or after it (own axes).
        const engine::Quaternion turn = engine::Quaternion::Euler(c.euler.x, c.euler.y, c.euler.z);
        // Composing the turn with itself is right for a turn about several axes, where doubling
        // the angles is not: two turns of Euler (40, 40, 40) are not one of (80, 80, 80).
        const engine::Quaternion twice = engine::Quaternion::op_Multiply(turn, turn);
        const engine::Quaternion expected =
            c.world ? engine::Quaternion::op_Multiply(twice, before) : engine::Quaternion::op_Multiply(before, twice);
        // One float step below 1 in the dot already reads as about 0.04 degrees, so a much tighter
        // tolerance would fail on rounding.
        EXPECT_LT(AngleBetween(go->get_transform()->get_rotation(), expected), 0.2f) << "degrees (acos of floats near 1)";
    }
    Ref<engine::GameObject> go = MakeObject("raised");
    go->get_transform()->set_position(engine::Vector3{0, 3, 0});
    Ref<gamebattle::Rotate> rotate = engine::ComponentAs<gamebattle::Rotate>(go->AddComponent(engine::TypeObjectOf<gamebattle::Rotate>()).Get());
    // No frame has run yet, so bottom is taken from the object's height during AddComponent; the
    // position has to be set before that call.
    EXPECT_EQ(rotate->bottom, 3.0f);
}

// Holds a weapon with a started trail whose tip is one unit above its base.
class TrailTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        MakeMainCamera();
        m_Weapon = MakeObject("weapon").Get();
        m_Trail = engine::ComponentAs<MeleeWeaponTrail>(m_Weapon.Get()->AddComponent(engine::TypeObjectOf<MeleeWeaponTrail>()).Get());
        m_Trail.Get()->Addjuli = engine::Vector3{0, 1, 0};
        Frame(0.1f); // its start
    }
    // Each move runs a frame of only 0.01 s, so a path of ten moves stays far below the 1 s life
    // of a sample.
    void MoveTo(float x, float y)
    {
        m_Weapon.Get()->get_transform()->set_position(engine::Vector3{x, y, 0});
        Frame(0.01f);
    }

    tavrec::gc::Root<engine::GameObject> m_Weapon;
    tavrec::gc::Root<MeleeWeaponTrail> m_Trail;
};

TEST_F(TrailTest, SamplingRule)
{
    ASSERT_NE(m_Trail.Get()->get_trailMesh(), nullptr);
    MoveTo(0.05f, 0);
    EXPECT_EQ(m_Trail.Get()->get_pointCount(), 0) << "a still weapon adds none";
    struct Step
    {
        float x, y;
        int count;
        const char* why;
    };
    // The rows are one continuous path, so they can't be reordered. The last one moves by 11 -
    // 0.45 = 10.55, which is above 10.
    const Step steps[] = {
        {0.2f, 0, 1, "the first three on any movement above 0.1"},
        {0.25f, 0, 1, "not above 0.1: the last follows"},
        {0.4f, 0, 2, ""},
        {0.6f, 0, 3, ""},
        {0.8f, 0, 3, "straight on: the last follows"},
        {0.8f, 0.3f, 3, "the last follows: the samples before it still run straight"},
        {0.8f, 0.4f, 4, "a bend above 3 degrees"},
        {0.8f, 0.45f, 4, ""},
        {0.8f, 11.0f, 5, "a jump above 10"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.why);
        MoveTo(step.x, step.y);
        EXPECT_EQ(m_Trail.Get()->get_pointCount(), step.count) << step.x << ", " << step.y;
        // Added or following, the newest sample sits at the weapon. A row with a count of 0 would
        // ask for index -1 here.
        Ref<MeleeWeaponTrail::Point> last = m_Trail.Get()->GetPoint(m_Trail.Get()->get_pointCount() - 1);
        EXPECT_NEAR(last->basePosition.x, step.x, 1e-5f);
        EXPECT_NEAR(last->tipPosition.y, step.y + 1.0f, 1e-5f);
    }
}

TEST_F(TrailTest, StripOfFourSamples)
{
    for (float x : {0.2f, 0.4f, 0.6f})
        MoveTo(x, 0);
    MoveTo(0.6f, 0.5f); // the last follows
    MoveTo(0.6f, 0.6f); // a bend: the fourth
    ASSERT_EQ(m_Trail.Get()->get_pointCount(), 4);
    // Four samples give two vertices each, and the three gaps between them two triangles each: 3 *
    // 2 * 3 = 18 indices.
    EXPECT_EQ(m_Trail.Get()->get_trailMesh()->get_vertexCount(), 8);
    ASSERT_EQ(m_Trail.Get()->get_stripTriangles()->Length(), 18);
    // Sample i owns vertices 2i (base) and 2i + 1 (tip), so these six indices are the two
    // triangles between samples 0 and 1.
    const std::vector<int32_t> firstPair(m_Trail.Get()->get_stripTriangles()->Data(), m_Trail.Get()->get_stripTriangles()->Data() + 6);
    EXPECT_EQ(firstPair, (std::vector<int32_t>{0, 1, 2, 3, 2, 1}));
    // The texture reaches its end at the newest pair.
    const float expectedU[] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(m_Trail.Get()->get_stripUVs()->Data()[2 * i].x, expectedU[i], 1e-5f);
        EXPECT_EQ(m_Trail.Get()->get_stripUVs()->Data()[2 * i + 1].y, 1.0f);
    }
    // Widths over life: half of 2 at the start of life pushes the ends out by the blade's length.
    auto sizes = tavrec::vm::ArrayOf<float>::New(2);
    sizes->Data()[0] = 2.0f;
    sizes->Data()[1] = 2.0f;
    m_Trail.Get()->_sizes = sizes;
    // The last sample follows and the strip is rebuilt with the new sizes. The blade's length is
    // 1, so the base goes from 0.65 to -0.35 and the tip from 1.65 to 2.65.
    MoveTo(0.6f, 0.65f);
    const engine::Vector3 base = m_Trail.Get()->get_stripVertices()->Data()[6];
    const engine::Vector3 tip = m_Trail.Get()->get_stripVertices()->Data()[7];
    EXPECT_NEAR(base.y, 0.65f - 1.0f, 1e-4f);
    EXPECT_NEAR(tip.y, 0.65f + 2.0f, 1e-4f);
}

TEST_F(TrailTest, EmitTimeAndSampleLife)
{
    // Frames of 0.125 s: emission ends in the fourth (0.45 s keeps clear of the frame's end).
    m_Trail.Get()->_emitTime = 0.45f;
    m_Trail.Get()->_autoDestruct = true;
    for (float x : {0.2f, 0.4f, 0.6f})
    {
        m_Weapon.Get()->get_transform()->set_position(engine::Vector3{x, 0, 0});
        Frame(0.125f);
    }
    ASSERT_EQ(m_Trail.Get()->get_pointCount(), 3);
    EXPECT_GT(m_Trail.Get()->get_trailMesh()->get_vertexCount(), 0);
    EXPECT_FALSE(m_Trail.Get()->GetPoint(2)->lineBreak);
    m_Weapon.Get()->get_transform()->set_position(engine::Vector3{0.8f, 0, 0});
    Frame(0.125f);
    EXPECT_FALSE(m_Trail.Get()->_emit);
    EXPECT_EQ(m_Trail.Get()->get_pointCount(), 3) << "no sampling once stopped";
    EXPECT_TRUE(m_Trail.Get()->GetPoint(2)->lineBreak);
    // Samples made 0.125 s apart, each gone once it is more than 1 s old: the checks fall between.
    Frame(0.0625f);
    // Counted from where the emit time was set, the samples are made at 0.125, 0.25 and 0.375 s.
    // The fourth check, at 1.0625 s, finds the oldest 0.9375 s old; the fifth, at 1.1875 s, would
    // find it 1.0625 s old, so it is gone.
    const int expectedCounts[] = {3, 3, 3, 3, 2, 1, 0};
    for (int expected : expectedCounts)
    {
        Frame(0.125f);
        EXPECT_EQ(m_Trail.Get()->get_pointCount(), expected);
        if (expected == 1)
        {
            EXPECT_EQ(m_Trail.Get()->get_trailMesh()->get_vertexCount(), 0) << "one sample draws nothing";
        }
    }
    // The frame that drops the last sample still leaves the weapon; the next one destroys it.
    // op_Implicit gives false for a destroyed object although the root still refers to it.
    EXPECT_TRUE(engine::Object::op_Implicit(m_Weapon.Get()));
    Frame(0.125f);
    EXPECT_FALSE(engine::Object::op_Implicit(m_Weapon.Get())) << "auto-destructed with its strip";
}
}
}
