/*
 * Shows the battle's effects on a small stage of their own: hero models in a row playing their
 * clips, a weapon ribbon, a painted explosion, a sprite sequence and sparks. Start installs a
 * standalone battle manager first, then loads the models and passes the first renderer it finds to
 * the explosion and the sparks, which draw with copies of its material. Update advances the clips
 * by the battle clock, starts the next clip when one has ended and logs the frame's state.
 * m_Models and m_Clips share their indices, and a slot without a living model is skipped.
 */
#include "Game/Battle/BattleFxStage.tav.h"

#include "Game/Battle/CAnim.tav.h"
#include "Game/Battle/CParticlebase.tav.h"
#include "Game/Battle/CSprite2DAnim.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/LRParticlebase.tav.h"
#include "Game/Battle/MeleeWeaponTrail.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Managed/BoneKit/BoneAnimation.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Input.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Math/Color32.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Mesh.h"
#include "Managed/Engine/Rendering/ParticleSystem.h"
#include "Managed/Engine/Rendering/Renderer.h"
#include "Managed/Engine/Rendering/Texture.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace gamebattle
{
namespace
{
// A null string becomes an empty one, so callers can append the result without a test of their
// own.
std::string BattleFxText(const StringRef& text)
{
    return text.Get() != nullptr ? tavrec::vm::String::ToUtf8(text.Get()) : std::string();
}

constexpr int32_t kBattleFxSheetColumns = 4;
constexpr int32_t kBattleFxSheetRows = 2;
constexpr int32_t kBattleFxSheetCell = 32; // pixels

// A ring a frame, growing and fading from the top-left cell on, rows from the top as the sheet reads them.
Ref<ovrinengine::Texture2D> BattleFxExplosionSheet()
{
    // Four by two cells of 32 pixels make a sheet of 128 by 64. The tile counts StartExplosion
    // gives to the animation come from the same constants, so the painting and the playback stay
    // in step.
    const int32_t width = kBattleFxSheetColumns * kBattleFxSheetCell, height = kBattleFxSheetRows * kBattleFxSheetCell;
    auto pixels = ArrayOf<ovrinengine::Color32>::New(width * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            // Row 0 of the pixels is the bottom of the texture, so the cell row is turned over to
            // put frame 0 at the top left. The pixel x 70, y 40 lies in cell column 2 of the upper
            // row: (2 - 1 - 1) * 4 + 2 = frame 2. Pixel x 0, y 0 belongs to frame 4.
            const int32_t frame = (kBattleFxSheetRows - 1 - y / kBattleFxSheetCell) * kBattleFxSheetColumns + x / kBattleFxSheetCell;
            // Distances run from the centre of the cell to the centre of the pixel; the half pixel
            // keeps the ring symmetric in a cell of even size.
            const float dx = float(x % kBattleFxSheetCell) + 0.5f - kBattleFxSheetCell * 0.5f;
            const float dy = float(y % kBattleFxSheetCell) + 0.5f - kBattleFxSheetCell * 0.5f;
            const float radius = 3.0f + 1.7f * float(frame);
            // Full strength on the radius, falling to nothing 2.5 pixels to either side. The
            // radius grows from 3.0 in frame 0 to 14.9 in frame 7, just under the half cell of 16.
            const float ring = std::max(0.0f, 1.0f - std::fabs(std::sqrt(dx * dx + dy * dy) - radius) / 2.5f);
            const float fade = 1.0f - float(frame) / float(kBattleFxSheetColumns * kBattleFxSheetRows);
            // The green drops from 220 to 80 over the eight frames, so it stays within a byte;
            // more than twelve frames would take it below zero. The alpha carries both the ring's
            // shape and the fade, which is down to 1/8 in the last frame.
            pixels->Data()[y * width + x] = ovrinengine::Color32{255, uint8_t(220 - 20 * frame), uint8_t(60), uint8_t(255.0f * ring * fade)};
        }
    auto sheet = New<ovrinengine::Texture2D>(width, height);
    sheet->set_name(u"BattleFx explosion"_managed);
    sheet->SetPixels32(pixels);
    sheet->Apply();
    return sheet;
}

constexpr int32_t kBattleFxSparkSize = 16; // pixels

// A white dot fading to its edge.
Ref<ovrinengine::Texture2D> BattleFxSparkDot()
{
    auto pixels = ArrayOf<ovrinengine::Color32>::New(kBattleFxSparkSize * kBattleFxSparkSize);
    for (int32_t y = 0; y < kBattleFxSparkSize; ++y)
        for (int32_t x = 0; x < kBattleFxSparkSize; ++x)
        {
            const float dx = float(x) + 0.5f - kBattleFxSparkSize * 0.5f;
            const float dy = float(y) + 0.5f - kBattleFxSparkSize * 0.5f;
            // One at the centre and zero from 8 pixels out, so the corners of the square are fully
            // transparent and the dot looks round.
            const float edge = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / (kBattleFxSparkSize * 0.5f));
            pixels->Data()[y * kBattleFxSparkSize + x] = ovrinengine::Color32{255, 240, 160, uint8_t(255.0f * edge)};
        }
    auto dot = New<ovrinengine::Texture2D>(kBattleFxSparkSize, kBattleFxSparkSize);
    dot->set_name(u"BattleFx spark"_managed);
    dot->SetPixels32(pixels);
    dot->Apply();
    return dot;
}

// "name (x, y)" of an anchor's world position, "name -" for a bone the model lacks.
std::string BattleFxAnchor(boneanim::BoneAnimation& animation, const char* bone)
{
    Ref<ovrinengine::Transform> anchor = animation.GetBoneTransform(String::New(bone));
    if (!ovrinengine::Object::op_Implicit(anchor))
        return std::string(bone) + " -";
    const ovrinengine::Vector3 at = anchor->get_position();
    char text[96];
    std::snprintf(text, sizeof(text), "%s (%.2f, %.2f)", bone, at.x, at.y);
    return text;
}
}

// Builds the stage in an order that matters: the manager, the models, the ribbon on a model's
// weapon, then the effects that borrow a model's material.
void BattleFxStage::Start()
{
    m_Battle = ZemmoManager::Standalone();
    m_Battle->warstate = ZemmoManager::War;
    // Set before a model is instantiated, so that scripts waking with the models already find this
    // manager as the current one. OnDestroy takes it back.
    ZemmoManager::_instance = m_Battle;
    const int32_t count = models.Get() != nullptr ? models->Length() : 0;
    m_Models = ArrayOf<Ref<ovrinengine::GameObject>>::New(count);
    m_Clips = ArrayOf<int32_t>::New(count);
    // Centres the row on x = 0: three models with a spacing of 2 start at -2 and stand at -2, 0
    // and 2.
    const float left = -spacing * float(count - 1) * 0.5f;
    for (int32_t i = 0; i < count; ++i)
    {
        const std::string name = BattleFxText(models[i]);
        Ref<ovrinengine::GameObject> prefab =
            tavrec::vm::As<ovrinengine::GameObject>(ovrinengine::Resources::Load(String::New(("Zemmo/" + name).c_str())));
        // A model that cannot be loaded leaves its slot empty and its place in the row free; the
        // others keep their indices and positions.
        if (!Object::op_Implicit(prefab))
        {
            ovrinengine::Debug::LogError(String::New(("BattleFx: no hero model \"Zemmo/" + name + "\" in the resources").c_str()));
            continue;
        }
        Ref<ovrinengine::GameObject> model = As<ovrinengine::GameObject>(Object::Instantiate(prefab));
        // Instantiating wakes the model's scripts, which may destroy it or this stage.
        if (!Object::op_Implicit(model) || !Object::op_Implicit(get_gameObject()))
            return;
        model->set_name(String::New(name.c_str()));
        model->get_transform()->set_position(ovrinengine::Vector3{left + spacing * float(i), ground, 0.0f});
        Ref<boneanim::BoneAnimation> animation = ovrinengine::ComponentAs<boneanim::BoneAnimation>(
            model->GetComponent(ovrinengine::TypeObjectOf<boneanim::BoneAnimation>()).Get());
        if (!Object::op_Implicit(animation))
            continue;
        // The stage moves the animation on by the battle clock instead of the engine's.
        animation->set_enabled(false);
        m_Models[i] = model;
        // One before the first clip: PlayNext steps on before it plays, so it begins with clip 0.
        // For a model without clips the -1 stays, and FrameLine leaves that model out.
        m_Clips[i] = -1;
        PlayNext(i);
    }
    // The last model's weapon swings a ribbon drawn with the model's own material.
    for (int32_t i = count - 1; i >= 0; --i)
    {
        Ref<boneanim::BoneAnimation> animation = AnimationOf(i);
        if (!Object::op_Implicit(animation))
            continue;
        Ref<ovrinengine::Transform> weapon = animation->GetBoneTransform(u"pos_weapon"_managed);
        // The search ends at the last model that has an animation, even if it lacks the weapon
        // bone; earlier models are not tried in its place.
        if (!Object::op_Implicit(weapon))
            break;
        Ref<MeleeWeaponTrail> trail = ovrinengine::ComponentAs<MeleeWeaponTrail>(
            weapon->get_gameObject()->AddComponent(ovrinengine::TypeObjectOf<MeleeWeaponTrail>()).Get());
        Ref<ovrinengine::Renderer> renderer = ovrinengine::ComponentAs<ovrinengine::Renderer>(
            animation->get_gameObject()->GetComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshRenderer>()).Get());
        if (Object::op_Implicit(trail) && Object::op_Implicit(renderer))
        {
            trail->_material = renderer->get_sharedMaterial();
            trail->Addjuli = ovrinengine::Vector3{0.0f, 0.6f, 0.0f};
            trail->jianjuli = ovrinengine::Vector3{0.0f, -0.2f, 0.0f};
            trail->_lifeTime = 0.5f;
        }
        break;
    }
    // The first model with a mesh renderer lends its material. When none has one, this stays null
    // and both the explosion and the sparks return without building anything.
    Ref<ovrinengine::Renderer> firstModel;
    for (int32_t i = 0; i < count && !Object::op_Implicit(firstModel); ++i)
        if (Ref<boneanim::BoneAnimation> animation = AnimationOf(i); Object::op_Implicit(animation))
            firstModel = ovrinengine::ComponentAs<ovrinengine::Renderer>(
                animation->get_gameObject()->GetComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshRenderer>()).Get());
    StartExplosion(firstModel);
    StartFrameAnimation();
    // The effects' scripts may have destroyed the stage.
    if (Object::op_Implicit(get_gameObject()))
        StartSparks(firstModel);
}

// Builds a root, a holder and a leaf carrying the particle system, with the two effect scripts on
// the root. m_Sparks and m_SparksRoot are set at the very end, so Update and FrameLine ignore
// sparks that were not completed.
void BattleFxStage::StartSparks(Ref<ovrinengine::Renderer> model)
{
    if (!Object::op_Implicit(model) || !Object::op_Implicit(model->get_sharedMaterial()))
        return;
    // Built asleep, so the mirroring is asked before its start, as a right-side effect is spawned.
    Ref<ovrinengine::GameObject> root = New<ovrinengine::GameObject>(u"Right sparks"_managed);
    root->SetActive(false);
    // Above the last model, level with the explosion.
    const int32_t count = models.Get() != nullptr ? models->Length() : 0;
    // The same x as the last model's: with three models and a spacing of 2, 2 * 2 * 0.5 = 2.
    root->get_transform()->set_position(ovrinengine::Vector3{spacing * float(count - 1) * 0.5f, ground + 3.6f, 0.0f});
    // A level below the root: the mirroring flattens it onto the root and brings it to the front.
    Ref<ovrinengine::GameObject> middle = New<ovrinengine::GameObject>(u"Sparks holder"_managed);
    middle->get_transform()->SetParent(root->get_transform(), false);
    Ref<ovrinengine::GameObject> leaf = New<ovrinengine::GameObject>(u"Sparks"_managed);
    leaf->get_transform()->SetParent(middle->get_transform(), false);
    leaf->get_transform()->set_localPosition(ovrinengine::Vector3{0.0f, 0.0f, 1.0f});
    Ref<ovrinengine::ParticleSystem> system = ovrinengine::ComponentAs<ovrinengine::ParticleSystem>(
        leaf->AddComponent(ovrinengine::TypeObjectOf<ovrinengine::ParticleSystem>()).Get());
    Ref<LRParticlebase> mirror =
        ovrinengine::ComponentAs<LRParticlebase>(root->AddComponent(ovrinengine::TypeObjectOf<LRParticlebase>()).Get());
    Ref<CParticlebase> effect =
        ovrinengine::ComponentAs<CParticlebase>(root->AddComponent(ovrinengine::TypeObjectOf<CParticlebase>()).Get());
    if (!Object::op_Implicit(system) || !Object::op_Implicit(mirror) || !Object::op_Implicit(effect))
        return;
    system->set_startRotation(0.25f);
    system->set_emissionRate(12.0f);
    // Soft dots drawn with a copy of the model's material, whose shader multiplies the vertex colours.
    if (Ref<ovrinengine::Renderer> renderer = system->get_renderer(); Object::op_Implicit(renderer))
    {
        // A copy, because setting the texture on the shared material would change the look of the
        // models drawn with it.
        Ref<ovrinengine::Material> material = New<ovrinengine::Material>(model->get_sharedMaterial());
        material->set_mainTexture(BattleFxSparkDot());
        renderer->set_material(material);
    }
    effect->particle = system;
    effect->MyParticle = mirror;
    // The script gets its particle system and its mirroring before these calls, and the root is
    // woken after them.
    effect->OnInit(true, 1.0f);
    effect->SetLRParticle();
    root->SetActive(true);
    // Waking the effect runs its scripts, which may destroy it or this stage.
    if (!Object::op_Implicit(system) || !Object::op_Implicit(get_gameObject()))
        return;
    system->Play(true);
    m_Sparks = system;
    m_SparksRoot = root->get_transform();
}

// Gives the scene's sprite its atlas from the resources. Without a sprite there is nothing to do;
// an atlas that cannot be found is logged and the sprite stays as it was.
void BattleFxStage::StartFrameAnimation()
{
    if (!Object::op_Implicit(frames))
        return;
    const std::string path = BattleFxText(framesAtlas);
    Ref<ovrinengine::GameObject> atlasObject =
        tavrec::vm::As<ovrinengine::GameObject>(ovrinengine::Resources::Load(String::New(path.c_str())));
    Ref<uikit::UIAtlas> atlas =
        Object::op_Implicit(atlasObject) ? uikit::ComponentOf<uikit::UIAtlas>(atlasObject->get_transform()) : nullptr;
    if (!Object::op_Implicit(atlas))
    {
        ovrinengine::Debug::LogError(String::New(("BattleFx: no atlas \"" + path + "\" in the resources").c_str()));
        return;
    }
    frames->set_atlas(atlas);
    // The sequence woke before its sprite had an atlas: its list is made again.
    if (Ref<CAnim> sequence = uikit::ComponentOf<CAnim>(frames->get_transform()); Object::op_Implicit(sequence))
        sequence->RebuildSpriteList();
}

// Plays the painted sheet in a loop on a quad above the middle of the row. It needs a model's
// material to copy, and does nothing without one.
void BattleFxStage::StartExplosion(Ref<ovrinengine::Renderer> model)
{
    if (!Object::op_Implicit(model) || !Object::op_Implicit(model->get_sharedMaterial()))
        return;
    Ref<ovrinengine::GameObject> explosion = New<ovrinengine::GameObject>(u"Explosion"_managed);
    explosion->get_transform()->set_position(ovrinengine::Vector3{0.0f, ground + 3.6f, 0.0f});
    // The quad the sheet plays on, drawn with a copy of the model's material over the sheet.
    Ref<ovrinengine::GameObject> quad = New<ovrinengine::GameObject>(u"Explosion sheet"_managed);
    quad->AddComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshFilter>());
    quad->AddComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshRenderer>());
    Ref<CSprite2DAnim> sheet =
        ovrinengine::ComponentAs<CSprite2DAnim>(explosion->AddComponent(ovrinengine::TypeObjectOf<CSprite2DAnim>()).Get());
    if (!Object::op_Implicit(sheet))
        return;
    sheet->Maintexture = BattleFxExplosionSheet();
    sheet->spriteSheetMaterial = New<ovrinengine::Material>(model->get_sharedMaterial());
    sheet->uvAnimationTileX = kBattleFxSheetColumns;
    sheet->uvAnimationTileY = kBattleFxSheetRows;
    sheet->spriteCount = kBattleFxSheetColumns * kBattleFxSheetRows;
    sheet->locaScale = 0.03f;
    sheet->mFPS = 10;
    sheet->mLoop = true;
    sheet->newEffect = quad;
    // Called once the sheet, the material, the tile counts and the quad are in place; the mesh is
    // read from the script afterwards, so the vertex colours have to wait until here.
    sheet->CreateParticle();
    // The model's shader multiplies the vertex colours: white shows the sheet as painted.
    auto white = ArrayOf<ovrinengine::Color32>::New(4);
    std::fill(white->Data(), white->Data() + 4, ovrinengine::Color32{255, 255, 255, 255});
    if (Object::op_Implicit(sheet->mesh))
        sheet->mesh->set_colors32(white);
}

// Clears the current manager when it is still the stage's own, so that one installed since by
// somebody else is left alone. The comparison is by reference, which also matches a manager the
// engine has already destroyed.
void BattleFxStage::OnDestroy()
{
    if (ReferenceEquals(ZemmoManager::_instance.Get(), m_Battle.Get()))
        ZemmoManager::_instance = nullptr;
    if (Object::op_Implicit(m_Battle))
        Object::Destroy(m_Battle->get_gameObject());
}

// Looks the component up anew at each call instead of keeping it, so a model destroyed in between
// gives null. The index must lie within m_Models.
Ref<boneanim::BoneAnimation> BattleFxStage::AnimationOf(int32_t model)
{
    Ref<ovrinengine::GameObject> shown = m_Models[model];
    if (!Object::op_Implicit(shown))
        return nullptr;
    return ovrinengine::ComponentAs<boneanim::BoneAnimation>(
        shown->GetComponent(ovrinengine::TypeObjectOf<boneanim::BoneAnimation>()).Get());
}

// Steps to the model's next clip and wraps after the last: with three clips, -1 leads to 0 and 2
// leads back to 0. A model with a single clip replays it.
void BattleFxStage::PlayNext(int32_t model)
{
    Ref<boneanim::BoneAnimation> animation = AnimationOf(model);
    const int32_t clips = Object::op_Implicit(animation) ? animation->GetClipCount() : 0;
    if (clips == 0)
        return;
    m_Clips[model] = (m_Clips[model] + 1) % clips;
    const StringRef clip = animation->mAnimationClips[m_Clips[model]]->animationName;
    // Played once, a clip comes to an end, and that is what Update waits for before it calls here
    // again; a looping clip would hold the model on it for good.
    if (Ref<boneanim::BoneAnimationState> state = animation->get_Item(clip); state.Get() != nullptr)
        state->set_wrapMode(ovrinengine::WrapMode::Once);
    animation->Play(clip);
}

// Puts the whole state on one line, for instance "BattleFx frame 12 paused: run 0.500 pos_center
// (0.00, 1.20) pos_target - pos_weapon (0.40, 0.90);" followed by the sprite's frame and the
// sparks when they exist.
StringRef BattleFxStage::FrameLine()
{
    std::string line = "BattleFx frame " + std::to_string(m_Frame) + (GameTime::IsPlay() ? "" : " paused") + ":";
    for (int32_t i = 0; m_Models.Get() != nullptr && i < m_Models->Length(); ++i)
    {
        Ref<boneanim::BoneAnimation> animation = AnimationOf(i);
        if (!Object::op_Implicit(animation) || m_Clips[i] < 0)
            continue;
        const StringRef clip = animation->mAnimationClips[m_Clips[i]]->animationName;
        Ref<boneanim::BoneAnimationState> state = animation->get_Item(clip);
        char time[32];
        std::snprintf(time, sizeof(time), "%.3f", state.Get() != nullptr ? state->get_normalizedTime() : 0.0f);
        line += " " + BattleFxText(clip) + " " + time;
        for (const char* bone : {"pos_center", "pos_target", "pos_weapon"})
            line += " " + BattleFxAnchor(*animation, bone);
        line += ";";
    }
    if (Object::op_Implicit(frames))
        line += " frames " + BattleFxText(frames->get_spriteName());
    // Both are tested, since either object can be destroyed after the sparks were started.
    if (Object::op_Implicit(m_Sparks) && Object::op_Implicit(m_SparksRoot))
    {
        char sparks[64];
        std::snprintf(sparks, sizeof(sparks), " sparks %d turned %.0f", m_Sparks->get_particleCount(),
                      m_SparksRoot->get_localEulerAngles().y);
        line += sparks;
    }
    return String::New(line.c_str());
}

// Handles the pause key first, so the step below is already taken from the clock in its new state.
// Then the clips advance and the line is logged.
void BattleFxStage::Update()
{
    if (ovrinengine::Input::GetKeyDown(ovrinengine::KeyCode::P))
    {
        const bool play = !GameTime::IsPlay();
        GameTime::SetGamestate(play);
        // The battle's pause holds its effects too; the sparks are held here at once, as their own
        // script holds them only from its next update.
        if (Object::op_Implicit(m_Battle))
            m_Battle->IsPlay = play;
        if (Object::op_Implicit(m_Sparks))
        {
            if (play)
                m_Sparks->Play(true);
            else
                m_Sparks->Pause(true);
        }
    }
    const float step = GameTime::get_deltaTime();
    for (int32_t i = 0; m_Models.Get() != nullptr && i < m_Models->Length(); ++i)
    {
        Ref<boneanim::BoneAnimation> animation = AnimationOf(i);
        if (!Object::op_Implicit(animation))
            continue;
        animation->Advance(step);
        // A clip's handlers may have destroyed the model or this stage.
        if (!Object::op_Implicit(get_gameObject()))
            return;
        // The animation is tested again because its handlers ran in Advance. The next clip starts
        // in the same frame, so the logged line already names the new clip rather than the end of
        // the old one.
        if (Object::op_Implicit(animation) && !animation->get_isPlaying())
            PlayNext(i);
    }
    ovrinengine::Debug::Log(FrameLine());
    ++m_Frame;
}
}
