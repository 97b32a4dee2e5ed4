/*
 * Builds the two scenery layers of a battle, decorates them and scrolls them between waves, and
 * lays out the cell grids of both sides. InitScene starts coroutines that load the textures and
 * place the decorations, and records the layers' resting places in m_pos_qian and m_pos_hou.
 * onScene then works out how far each layer travels, so it has to run before OnMoveScene, which is
 * called repeatedly until it returns true. The scrolling methods share m_time and the two resting
 * places, and interpolate from those instead of from the layers' current positions. A texture or
 * decoration that fails to load is left out, and the rest of the scene goes on.
 */
#include "Game/Battle/WarScene.tav.h"

#include "Game/Battle/SceneSprite.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Common/SoundBase.tav.h"
#include "Managed/Engine/Assets/AssetBundle.h"
#include "Managed/Engine/Assets/WWW.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Renderer.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
using ovrinengine::Object;

namespace
{
// The wait before the first entry and before each pass.
constexpr float kDecorationStep = 0.01f;
// How long an entry waits for its layer before it is given up.
constexpr float kDecorationPatience = 5.0f;
// The front layer moves one section to the next wave.
constexpr float kWaveScroll = 512.0f;
// The scroll's progress per second of its (scaled) time.
constexpr float kScrollRate = 0.3f;
// Thefinalblow darkens the layers with this tint: 0.12 against the neutral 0.5 is about a quarter
// of the brightness, with the alpha unchanged.
const ovrinengine::Color kFinalBlowTint{0.12f, 0.12f, 0.12f, 0.5f};
const ovrinengine::Color kNeutralTint{0.5f, 0.5f, 0.5f, 0.5f};

// The request reports failure through its error text, null or empty meaning success. It is asked
// only once get_isDone is true.
bool RequestFailed(Ref<ovrinengine::WWW> request)
{
    StringRef error = request->get_error();
    return error.Get() != nullptr && error->length > 0;
}

// Whether the transform lies under the ancestor (or is it).
bool RidesOn(Ref<ovrinengine::Transform> at, Ref<ovrinengine::Transform> ancestor)
{
    // The walk ends at the root, whose parent is null. References are compared, so only the very
    // same transform counts.
    for (; Object::op_Implicit(at); at = at->get_parent())
        if (at.Get() == ancestor.Get())
            return true;
    return false;
}

// Also null while a living layer has no scene object yet, the state in which PlaceEntry keeps
// retrying.
Ref<ovrinengine::GameObject> SceneLayerObject(Ref<SceneSprite> layer)
{
    return Object::op_Implicit(layer) ? layer->GetObject_Scene() : Ref<ovrinengine::GameObject>();
}
}

void WarScene::Start() {}

void WarScene::OnPlayAnim() {}

void WarScene::Update()
{
    // The flag is a one-time request: the cells are laid out on the next frame and the flag is
    // cleared, so moving them again needs it set again.
    if (!Is_huanju)
        return;
    SetCellPos();
    Is_huanju = false;
}

// Lays out both 3 by 3 grids as mirror images. Column 1, row 2 gives index 5, which is cell 6: on
// the left side x is Init_wide - wide - 2 * xiedu, on the right the negative of that. The xiedu
// term slants the columns, and each row lies hight lower than the one before.
void WarScene::SetCellPos()
{
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t r = 0; r < 3; ++r)
        {
            const int32_t index = 3 * c + r;
            const float y = init_hight - float(r) * hight;
            for (int32_t side : {1, 2})
            {
                Ref<ovrinengine::GameObject> marker = CellOf(side, index + 1);
                if (marker.Get() == nullptr)
                    continue;
                Ref<ovrinengine::Transform> at = marker->get_transform();
                // The present position is read first so that z survives; only x and y are
                // computed.
                ovrinengine::Vector3 local = at->get_localPosition();
                local.x = side == 1 ? Init_wide - float(c) * wide - float(r) * xiedu : float(c) * wide - Init_wide + float(r) * xiedu;
                local.y = y;
                at->set_localPosition(local);
            }
        }
}

// Shifts only the recorded resting places; the layers themselves move when a later call
// interpolates from them. 512 equals kWaveScroll, so this takes back one finished scroll of the
// front layer, and m_hou does the same for the back.
void WarScene::OnScenejian()
{
    m_pos_qian.x += 512;
    m_pos_hou.x += m_hou;
}

void WarScene::InitScene(StringRef Scene, uint32_t n, ListOf<gamedata::ConfigsData::minEffmap> list, int32_t pos)
{
    const std::string name = Scene.Get() != nullptr ? tavrec::vm::String::ToUtf8(Scene) : "";
    Ref<SceneSprite> front = m_SSceneSpriteqian;
    Ref<SceneSprite> back = m_SSceneSpritehou;
    // Limits the start position to 1 to 3: 5 becomes 3, 0 and -2 become 1, and 2 stays. It is used
    // later, when the decoration steps end.
    start_pos = pos > 3 ? 3 : pos <= 0 ? 1 : pos;
    if (Object::op_Implicit(front))
        front->CreatBackground(int32_t(n));
    if (Object::op_Implicit(back))
        back->CreatBackground(1);
    // A narrow map has no back scenery.
    if (Object::op_Implicit(front))
        StartCoroutine(Mapbg_Q(tavrec::vm::String::New((name + "_01").c_str()), front->GetObject_Scene()));
    // With the name "forest", n = 1 requests only "forest_01", while n = 2 requests "forest_02" as
    // well.
    if (n >= 2 && Object::op_Implicit(back))
        StartCoroutine(Mapbg_Q(tavrec::vm::String::New((name + "_02").c_str()), back->GetObject_Scene()));
    if (Object::op_Implicit(front))
        m_pos_qian = front->get_transform()->get_localPosition();
    if (Object::op_Implicit(back))
        m_pos_hou = back->get_transform()->get_localPosition();
    // The decoration steps also pass start_pos to the layers when they end, and an empty list
    // still gets that far.
    if (list.Get() != nullptr)
        StartCoroutine(EFFminEffmap(list));
}

Ref<tavrec::vm::corlib::IEnumerator> WarScene::Mapbg_Q(StringRef Scene, Ref<ovrinengine::GameObject> Obj)
{
    return New<TextureSteps>(Scene, Obj);
}

void WarScene::onScene()
{
    Ref<SceneSprite> front = m_SSceneSpriteqian;
    Ref<SceneSprite> back = m_SSceneSpritehou;
    m_move = kWaveScroll;
    // The back layer scrolls its own width's share of the front's; a front layer no wider than a
    // screen gives no share (the Part's ratio divides by 0 there and set the layer at NaN).
    const float frontSpan = Object::op_Implicit(front) ? 2 * front->Tilex - 1024 : 0;
    const float backSpan = Object::op_Implicit(back) ? 2 * back->Tilex - 1024 : 0;
    // With Tilex 1024 in front and 768 behind, the spans are 1024 and 512, so the back layer moves
    // 512 / 1024 * 512 = 256 while the front moves 512.
    m_hou = frontSpan > 0 ? backSpan / frontSpan * m_move : 0;
    if (!Object::op_Implicit(m_CellMove))
        return;
    // The grids ride on the front layer: shifted right by what the layer will scroll, they end
    // where they stood. Grids beside the layers stay where they are.
    Ref<ovrinengine::Transform> cells = m_CellMove->get_transform();
    if (!Object::op_Implicit(front) || !RidesOn(cells, front->get_transform()))
        return;
    m_Cellmove = cells->get_localPosition();
    // After the scroll the front layer stands at m_pos_qian.x - 512, and this local x cancels that
    // for a grid placed directly under an unscaled layer. With m_pos_qian.x = 200 the grid gets
    // 312 and the layer ends at -312, which adds up to 0.
    m_Cellmove.x = kWaveScroll - m_pos_qian.x;
    cells->set_localPosition(m_Cellmove);
}

// Here time is a step to add, not a position along the way. At 0.3 per second a scroll lasts about
// 3.3 seconds of the time passed in, and true is returned once, by the call that completes it.
bool WarScene::OnMoveScene(float time)
{
    using ovrinengine::Vector3;
    m_time += time * kScrollRate;
    Ref<SceneSprite> front = m_SSceneSpriteqian;
    Ref<SceneSprite> back = m_SSceneSpritehou;
    if (Object::op_Implicit(front))
        front->get_transform()->set_localPosition(
            Vector3::Lerp(m_pos_qian, Vector3::op_Subtraction(m_pos_qian, Vector3{m_move, 0, 0}), m_time));
    if (Object::op_Implicit(back))
        back->get_transform()->set_localPosition(
            Vector3::Lerp(m_pos_hou, Vector3::op_Subtraction(m_pos_hou, Vector3{m_hou, 0, 0}), m_time));
    // Lerp holds its factor at 1, so a last step that overshoots, say to 1.02, still leaves the
    // layers exactly at their targets.
    if (m_time < 1)
        return false;
    // The end of this scroll becomes the resting place for the next one; without this the next
    // wave would scroll over the same stretch again.
    if (Object::op_Implicit(front))
        m_pos_qian = front->get_transform()->get_localPosition();
    if (Object::op_Implicit(back))
        m_pos_hou = back->get_transform()->get_localPosition();
    // Back to zero, or the next scroll would count as finished on its first step.
    m_time = 0;
    return true;
}

// The reverse movement, to the right. Here time is the progress itself, from 0 to 1: with m_move
// at 512, a value of 0.25 puts the front layer 128 right of its resting place. The resting places
// are not updated; onLocal does that.
void WarScene::OnScenehoutui(float time)
{
    using ovrinengine::Vector3;
    m_time = time;
    if (Ref<SceneSprite> front = m_SSceneSpriteqian; Object::op_Implicit(front))
        front->get_transform()->set_localPosition(
            Vector3::Lerp(m_pos_qian, Vector3::op_Addition(m_pos_qian, Vector3{m_move, 0, 0}), m_time));
    if (Ref<SceneSprite> back = m_SSceneSpritehou; Object::op_Implicit(back))
        back->get_transform()->set_localPosition(Vector3::Lerp(m_pos_hou, Vector3::op_Addition(m_pos_hou, Vector3{m_hou, 0, 0}), m_time));
}

// Takes the layers' current places as the new resting places. Zeroing m_time matters after
// OnScenehoutui, which leaves its progress there and would make the next OnMoveScene begin part of
// the way through.
void WarScene::onLocal()
{
    m_time = 0;
    if (Ref<SceneSprite> front = m_SSceneSpriteqian; Object::op_Implicit(front))
        m_pos_qian = front->get_transform()->get_localPosition();
    if (Ref<SceneSprite> back = m_SSceneSpritehou; Object::op_Implicit(back))
        m_pos_hou = back->get_transform()->get_localPosition();
}

namespace
{
// The back layer between p and p shifted by dx.
void SlideBack(Ref<SceneSprite> back, float time, ovrinengine::Vector3 p, float dx)
{
    using ovrinengine::Vector3;
    if (Object::op_Implicit(back))
        back->get_transform()->set_localPosition(Vector3::Lerp(p, Vector3::op_Addition(p, Vector3{dx, 0, 0}), time));
}
}

// The caller supplies the starting point p; m_pos_hou is neither read nor changed. At time 0.5 the
// back layer stands 128 to the right of p.
void WarScene::onMovehuojing1(float time, ovrinengine::Vector3 p)
{
    SlideBack(m_SSceneSpritehou, time, p, 256);
}

// Slides left from its own p. To undo onMovehuojing1 the caller passes the place where that one
// ended, so that p + 256 - 256 leads back to the start.
void WarScene::onMovehuojing2(float time, ovrinengine::Vector3 p)
{
    SlideBack(m_SSceneSpritehou, time, p, -256);
}

void WarScene::Thefinalblow()
{
    for (Ref<SceneSprite> layer : {m_SSceneSpriteqian, m_SSceneSpritehou})
        if (Object::op_Implicit(layer))
            layer->OnSetcolour(kFinalBlowTint);
}

// Sets the fixed neutral tint, not a remembered one, so any other tint given to the layers earlier
// is lost as well.
void WarScene::Therelapse()
{
    for (Ref<SceneSprite> layer : {m_SSceneSpriteqian, m_SSceneSpritehou})
        if (Object::op_Implicit(layer))
            layer->OnSetcolour(kNeutralTint);
}

void WarScene::TextureSteps::CtorBody(StringRef name, Ref<ovrinengine::GameObject> target)
{
    m_Name = name;
    m_Target = target;
}

ObjectRef WarScene::TextureSteps::get_CurrentBody()
{
    // A null current value makes the coroutine resume on the next frame, so each download is
    // polled once per frame.
    return nullptr;
}

void WarScene::TextureSteps::ResetBody()
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateNotSupported("the scenery cannot be loaded again"));
}

// Step 0 requests the copy at the read path and step 1 waits for it, turning to the other copy on
// an error; step 2 waits for that one. Either success leaves the switch and loads the texture
// below. Step 3 has no case, so any later call ends at the default.
bool WarScene::TextureSteps::MoveNextBody()
{
    using gamedata::L_wwwLoad;
    using gamedata::LoadType;
    switch (m_Step)
    {
    case 0:
        m_Request = New<ovrinengine::WWW>(L_wwwLoad::WGetReadPath(m_Name, LoadType::SCENEMAP));
        m_Step = 1;
        return true;
    case 1:
        if (!m_Request->get_isDone())
            return true;
        if (!RequestFailed(m_Request))
            break;
        // The failed request is released before the field is overwritten, since nothing else here
        // holds it.
        m_Request->Dispose();
        m_Request = New<ovrinengine::WWW>(L_wwwLoad::GetPath(m_Name, LoadType::SCENEMAP));
        m_Step = 2;
        return true;
    case 2:
        if (!m_Request->get_isDone())
            return true;
        break;
    default:
        return false;
    }
    // Marked finished, and the request taken out of the field, before the loading begins, so a
    // further call can neither load nor dispose it a second time.
    m_Step = 3;
    Ref<ovrinengine::WWW> request = m_Request;
    m_Request = nullptr;
    // A scenery missing from both copies leaves the layer untextured, as the map intends nothing else.
    if (RequestFailed(request))
    {
        request->Dispose();
        return false;
    }
    Ref<ovrinengine::AssetBundle> bundle = request->get_assetBundle();
    if (bundle.Get() != nullptr)
    {
        // The asset inside the bundle is looked up under the same name that formed the file's
        // path.
        Ref<ovrinengine::Texture> texture =
            tavrec::vm::As<ovrinengine::Texture>(bundle->Load(m_Name, ovrinengine::TypeObjectOf<ovrinengine::Texture>()));
        Ref<ovrinengine::Renderer> renderer =
            Object::op_Implicit(m_Target) ? ovrinengine::ComponentAs<ovrinengine::Renderer>(
                                                m_Target->GetComponent(ovrinengine::TypeObjectOf<ovrinengine::Renderer>()).Get())
                                          : Ref<ovrinengine::Renderer>();
        // Both are needed: the layer may have been destroyed during the download, or the bundle
        // may hold no such texture. The bundle and request are released in either case.
        if (Object::op_Implicit(texture) && Object::op_Implicit(renderer))
            if (Ref<ovrinengine::Material> material = renderer->get_material(); Object::op_Implicit(material))
            {
                material->set_mainTexture(texture);
                renderer->set_enabled(true);
            }
        // False frees the bundle but keeps the objects loaded from it; true would destroy the
        // texture the material has just received.
        bundle->Unload(false);
    }
    request->Dispose();
    // Runs after the new texture is assigned, so that texture counts as used, while one it
    // replaced can be freed if nothing else refers to it.
    ovrinengine::Resources::UnloadUnusedAssets();
    gameui::SoundBase::GameGCCollect();
    return false;
}

Ref<tavrec::vm::corlib::IEnumerator> WarScene::EFFminEffmap(ListOf<gamedata::ConfigsData::minEffmap> list)
{
    return New<DecorationSteps>(this, list);
}

// Cells count from 1 and the list from 0, so cell 6 is entry 5. Side 1 is the left grid, any other
// value the right. An index out of range and a destroyed cell both give null, so callers need only
// a null test.
Ref<ovrinengine::GameObject> WarScene::CellOf(int32_t side, int32_t cell)
{
    auto cells = side == 1 ? CellLeft : CellRight;
    if (cells.Get() == nullptr || cell < 1 || cell > cells->Count())
        return {};
    Ref<ovrinengine::GameObject> found = cells->Get(cell - 1);
    return Object::op_Implicit(found) ? found : Ref<ovrinengine::GameObject>();
}

void WarScene::DecorationSteps::CtorBody(Ref<WarScene> owner, ListOf<gamedata::ConfigsData::minEffmap> list)
{
    m_Owner = owner;
    m_List = list;
}

ObjectRef WarScene::DecorationSteps::get_CurrentBody()
{
    return m_Current;
}

void WarScene::DecorationSteps::ResetBody()
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateNotSupported("the decorations cannot be placed again"));
}

// For two entries the calls run: wait, wait, place the first and wait, place the second and
// finish. An empty or null list waits once and then finishes.
bool WarScene::DecorationSteps::MoveNextBody()
{
    Ref<WarScene> scene = m_Owner;
    if (!Object::op_Implicit(scene))
        return false;
    const int32_t count = m_List.Get() != nullptr ? m_List->Count() : 0;
    // The first wait, then one before each pass: the first entry is placed after two waits.
    if (!m_Started || (m_Index < count && !m_PassWaited))
    {
        // On the very first call m_Started is still false, so that wait does not count as the
        // pass's own and a second one follows.
        m_PassWaited = m_Started;
        m_Started = true;
        m_Current = New<ovrinengine::WaitForSeconds>(kDecorationStep);
        return true;
    }
    if (m_Index < count)
    {
        m_PassWaited = false;
        PlaceEntry(scene, m_List->Get(m_Index));
        // The index may be unchanged here, when PlaceEntry is still waiting for a layer; the same
        // entry is then tried again after the next wait.
        if (m_Index < count)
        {
            m_PassWaited = true;
            m_Current = New<ovrinengine::WaitForSeconds>(kDecorationStep);
            return true;
        }
    }
    // Reached once every entry is placed, skipped or given up, so the layers get their start
    // position in each of these cases.
    m_Current = nullptr;
    if (Ref<SceneSprite> front = scene->m_SSceneSpriteqian; Object::op_Implicit(front))
        front->SetStartpos(scene->start_pos);
    if (Ref<SceneSprite> back = scene->m_SSceneSpritehou; Object::op_Implicit(back))
        back->SetStartpos(scene->start_pos);
    return false;
}

// Reports its result through m_Index: one further when the entry is done or its prefab is missing,
// unchanged to try again, and the list's count to give up all that remain.
void WarScene::DecorationSteps::PlaceEntry(Ref<WarScene> scene, Ref<gamedata::ConfigsData::minEffmap> entry)
{
    const std::string name = entry.Get() != nullptr && entry->effname.Get() != nullptr ? tavrec::vm::String::ToUtf8(entry->effname) : "";
    Ref<ovrinengine::GameObject> prefab;
    if (entry.Get() != nullptr)
        prefab = tavrec::vm::As<ovrinengine::GameObject>(
            ovrinengine::Resources::Load(tavrec::vm::String::New(("Effects/EFF_Scene/" + name).c_str())));
    if (!Object::op_Implicit(prefab))
    {
        gamelogin::Debuger::Log(tavrec::vm::String::New(name.c_str()));
        ++m_Index;
        m_Waited = 0;
        return;
    }
    Ref<ovrinengine::GameObject> front = SceneLayerObject(scene->m_SSceneSpriteqian);
    Ref<ovrinengine::GameObject> back = SceneLayerObject(scene->m_SSceneSpritehou);
    if (front.Get() == nullptr || back.Get() == nullptr)
    {
        // A layer that never gets its scene object would keep the scene retrying for its life.
        m_Waited += kDecorationStep;
        // The half step absorbs the rounding of the summed floats: 499 waits give about 4.995 and
        // go on, 500 give about 5.005 and stop, even if the sum is slightly off.
        if (m_Waited + kDecorationStep / 2 < kDecorationPatience)
            return;
        gamelogin::Debuger::LogError(tavrec::vm::String::New(
            ("WarScene: a scenery layer has no scene object after 5 s: the decoration " + name + " and those after it are left out")
                .c_str()));
        m_Index = m_List->Count();
        return;
    }
    Ref<ovrinengine::GameObject> made = tavrec::vm::As<ovrinengine::GameObject>(Object::Instantiate(prefab));
    if (Object::op_Implicit(made))
    {
        Ref<ovrinengine::Transform> at = made->get_transform();
        // Map type 1 goes on the front layer, any other on the back. The parent is set first
        // because the entry's X, Y and Z are positions within that layer.
        at->set_parent((entry->maptype == 1 ? front : back)->get_transform());
        at->set_localPosition(ovrinengine::Vector3{float(entry->X), float(entry->Y), float(entry->Z)});
        at->set_localRotation(ovrinengine::Quaternion::get_identity());
    }
    ++m_Index;
    m_Waited = 0;
}

// Replaces the size of each axis but keeps its sign, so a mirrored unit stays mirrored: with
// unitScale 2, (-1, 1, 1) becomes (-2, 2, 2). Nothing is multiplied, so repeated calls give the
// same result.
void WarScene::FitUnit(Ref<ovrinengine::Transform> unit)
{
    if (!Object::op_Implicit(unit))
        return;
    const ovrinengine::Vector3 scale = unit->get_localScale();
    const float size = unitScale;
    unit->set_localScale(ovrinengine::Vector3{scale.x < 0 ? -size : size, scale.y < 0 ? -size : size, scale.z < 0 ? -size : size});
}

namespace
{
void TellCells(ListOf<ovrinengine::GameObject> cells, const char* message)
{
    if (cells == nullptr)
        return;
    // Going from the last to the first, a receiver that takes its own cell off the list does not
    // shift the cells still to come.
    for (int32_t i = cells->Count() - 1; i >= 0; --i)
        if (Ref<ovrinengine::GameObject> cell = cells->Get(i); Object::op_Implicit(cell))
            cell->SendMessage(tavrec::vm::String::New(message), nullptr, ovrinengine::SendMessageOptions::DontRequireReceiver);
}
}

// 1 addresses the left grid and any other number the right one, the same rule as in CellOf.
void WarScene::OnShowfuwenkuang(int32_t n)
{
    TellCells(n == 1 ? CellLeft : CellRight, "OnSetInitFuwenColor");
}

void WarScene::OnHitfuwenkuang()
{
    TellCells(CellRight, "OnSetInitFuwenEnd");
    TellCells(CellLeft, "OnSetInitFuwenEnd");
}
}
