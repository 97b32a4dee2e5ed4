/*
 * Shows the listed screen prefabs one after another, each for framesPerScreen frames, once F6 is
 * pressed. Update does it all, with m_Shown as its state: negative while waiting for the key, then
 * the index of the current screen, and past the end when finished. Each step destroys the previous
 * screen before the next is made under the tour's parent.
 */
#include "Game/UI/UIContentTour.tav.h"

#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Input.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gameui
{
namespace
{
void Log(const std::string& text)
{
    ovrinengine::Debug::Log(String::New(text.c_str()));
}

// The UI root's children other than the camera and the tour go while the tour runs: each screen
// is shown alone.
void HideOtherScreens(ovrinengine::Transform& root, ovrinengine::GameObject& tour)
{
    for (int32_t i = 0; i < root.get_childCount(); ++i)
    {
        Ref<ovrinengine::GameObject> child = root.GetChild(i)->get_gameObject();
        // The tour itself must stay active, or its Update would stop. Switching a child off leaves
        // it in the list, so the index stays right.
        if (child.Get() != &tour && child->GetComponent(ovrinengine::TypeObjectOf<ovrinengine::Camera>()).Get() == nullptr)
            child->SetActive(false);
    }
}
}

void UIContentTour::Update()
{
    if (m_Shown < 0)
    {
        if (!ovrinengine::Input::GetKeyDown(ovrinengine::KeyCode::F6))
            return;
        Ref<ovrinengine::Transform> root = get_transform()->get_parent();
        // m_Shown is still negative here, so a later F6 tries again.
        if (root.Get() == nullptr)
        {
            ovrinengine::Debug::LogError(String::New("the content tour needs a parent to show the screens under"));
            return;
        }
        HideOtherScreens(*root, *get_gameObject());
        Log("the content tour starts");
    }
    else if (++m_Frames < framesPerScreen)
        return;
    m_Frames = 0;
    if (Object::op_Implicit(m_Screen))
        Object::Destroy(m_Screen);
    m_Screen = nullptr;
    const int32_t count = screens.Get() != nullptr ? screens->Length() : 0;
    // With 3 screens m_Shown runs 0, 1, 2; at 3 the end is logged and it is set to 4. Later steps
    // raise it to 5 and set it back to 4, so the line appears once and the number cannot grow.
    if (++m_Shown >= count)
    {
        if (m_Shown == count)
            Log("the content tour has shown " + std::to_string(count) + " screens");
        m_Shown = count + 1;
        return;
    }
    const StringRef named = screens[m_Shown];
    const std::string path = named.Get() != nullptr ? tavrec::vm::String::ToUtf8(named.Get()) : std::string();
    Ref<ovrinengine::GameObject> prefab =
        tavrec::vm::As<ovrinengine::GameObject>(ovrinengine::Resources::Load(String::New(path.c_str())));
    // The index has already moved on, so a missing prefab leaves its turn empty and the next
    // screen follows after the usual wait.
    if (!Object::op_Implicit(prefab))
    {
        ovrinengine::Debug::LogError(String::New(("the content tour's screen \"" + path + "\" is missing from the resources").c_str()));
        return;
    }
    // Under the UI root, named as its prefab (the script's waits and shots find it by that name).
    Ref<ovrinengine::Transform> root = get_transform()->get_parent();
    if (root.Get() == nullptr)
        return;
    Ref<ovrinengine::GameObject> screen = uikit::NGUITools::AddChild(root->get_gameObject(), prefab);
    // Instantiating runs the screen's Awake, which may have destroyed it or this tour.
    if (!Object::op_Implicit(screen) || !Object::op_Implicit(get_gameObject()))
        return;
    // "UIPrefabs/BoxInfo" gives "BoxInfo". Without a slash rfind returns npos, which plus one
    // wraps to 0, so the whole path is the name.
    screen->set_name(String::New(path.substr(path.rfind('/') + 1).c_str()));
    m_Screen = screen;
    Log("the content tour shows " + path);
}
}
