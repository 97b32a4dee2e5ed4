#include "Managed/Engine/GUI/UserAuthorizationDialog.h"

#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/GUI/GUI.h"
#include "Managed/Engine/GUI/GUILayout.h"
#include "Managed/Engine/GUI/RectOffset.h"
#include "Managed/Engine/Application/Screen.h"
#include "Managed/Engine/Rendering/Texture.h"
#include "libtavrec/api/RuntimeApi.h"

namespace ovrinengine
{
namespace
{
const Color kGrey{0.9f, 0.9f, 0.9f, 1};
const Color kWhite{1, 1, 1, 1};

Ref<Texture2D> BuiltinTexture(const char* name)
{
    auto* type = tavrec::api::TypeGetObject(tavrec::api::ClassType(tavrec::vm::ManagedClassOf<Texture2D>()));
    return As<Texture2D>(Resources::GetBuiltinResource(type, tavrec::vm::String::New(name)));
}

void SetOffset(Ref<RectOffset> offset, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    offset->set_left(left);
    offset->set_right(right);
    offset->set_top(top);
    offset->set_bottom(bottom);
}

void SetState(Ref<GUIStyleState> state, const char* background, Color textColor)
{
    if (background != nullptr)
        state->set_background(BuiltinTexture(background));
    state->set_textColor(textColor);
}
}

void UserAuthorizationDialog::Start()
{
    warningIcon = BuiltinTexture("WarningSign.psd");
    const int32_t screenWidth = Screen::get_width(), screenHeight = Screen::get_height();
    if (screenWidth < width || screenHeight < height)
    {
        Debug::LogError(u"Screen is to small to display authorization dialog. Authorization denied."_managed);
        Application::ReplyToUserAuthorizationRequest(false);
    }
    windowRect.Set(static_cast<float>(screenWidth / 2 - width / 2), static_cast<float>(screenHeight / 2 - height / 2),
                   static_cast<float>(width), static_cast<float>(height));
}

Ref<GUISkin> UserAuthorizationDialog::MakeSkin()
{
    Ref skinType = tavrec::api::TypeGetObject(tavrec::api::ClassType(tavrec::vm::ManagedClassOf<GUISkin>()));
    Ref<GUISkin> skin = As<GUISkin>(ScriptableObject::CreateInstanceFromType(skinType));
    if (skin.Get() == nullptr)
        return nullptr;
    Ref<GUIStyle> box = skin->get_box();
    SetState(box->get_normal(), "GameSkin/box.png", kGrey);
    SetOffset(box->get_padding(), 6, 6, 4, 4);
    SetOffset(box->get_border(), 6, 6, 6, 6);
    SetOffset(box->get_margin(), 4, 4, 4, 4);
    Ref<GUIStyle> button = skin->get_button();
    SetState(button->get_normal(), "GameSkin/button.png", kGrey);
    SetState(button->get_hover(), "GameSkin/button hover.png", kWhite);
    SetState(button->get_active(), "GameSkin/button active.png", kGrey);
    SetOffset(button->get_border(), 6, 6, 6, 6);
    SetOffset(button->get_padding(), 8, 8, 4, 4);
    SetOffset(button->get_margin(), 4, 4, 4, 4);
    Ref<GUIStyle> label = skin->get_label();
    SetState(label->get_normal(), nullptr, kGrey);
    SetOffset(label->get_padding(), 6, 6, 4, 4);
    SetOffset(label->get_margin(), 4, 4, 4, 4);
    label->set_alignment(TextAnchor::UpperLeft);
    Ref<GUIStyle> window = skin->get_window();
    SetState(window->get_normal(), "GameSkin/window.png", kWhite);
    SetOffset(window->get_border(), 8, 8, 18, 8);
    SetOffset(window->get_padding(), 8, 8, 20, 5);
    window->set_alignment(TextAnchor::UpperCenter);
    window->set_contentOffset(Vector2{0, -18});
    return skin;
}

void UserAuthorizationDialog::OnGUI()
{
    if (m_Skin.Get() == nullptr)
        m_Skin = MakeSkin();
    Ref<GUISkin> previous = GUI::get_skin();
    GUI::set_skin(m_Skin);
    windowRect = GUI::Window(0, windowRect, GUI::WindowFunction::New<&UserAuthorizationDialog::DoUserAuthorizationDialog>(this),
                             u"Ovrin Web Player Authorization Request"_managed);
    GUI::set_skin(previous);
}

void UserAuthorizationDialog::OnDestroy()
{
    if (m_Skin.Get() != nullptr)
        Object::DestroyImmediate(m_Skin);
    m_Skin = nullptr;
}

void UserAuthorizationDialog::DoUserAuthorizationDialog(int32_t)
{
    const int32_t mode = int32_t(Application::GetUserAuthorizationRequestMode());
    const char16_t* text = nullptr;
    switch (mode)
    {
    case 1:
        text = u"The content on this site would like to use\nyour computer's web camera. The images\nfrom your web "
               u"camera may be recorded.";
        break;
    case 2:
        text = u"The content on this site would like to use\nyour computer's microphone. The sounds\nfrom your "
               u"microphone may be recorded.";
        break;
    case 3:
        text = u"The content on this site would like to use your\ncomputer's web camera and microphone.\nThese images "
               u"and sounds may be recorded.";
        break;
    default:
        // Nothing is drawn, and no group is left open in any pass.
        return;
    }
    GUILayout::FlexibleSpace();
    GUI::set_backgroundColor(Color{0.9f, 0.9f, 0.9f, 0.7f});
    GUILayout::BeginHorizontal(GUIStyle::op_Implicit(u"box"_managed), nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::BeginVertical(nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::Label(warningIcon, nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::EndVertical();
    GUILayout::FlexibleSpace();
    GUILayout::BeginVertical(nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::Label(tavrec::vm::String::NewFromUtf16(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text))),
                     nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::EndVertical();
    GUILayout::FlexibleSpace();
    GUILayout::EndHorizontal();
    GUILayout::FlexibleSpace();
    GUI::set_backgroundColor(kWhite);
    GUILayout::BeginHorizontal(nullptr);
    if (GUILayout::Button(u"Deny"_managed, nullptr))
        Application::ReplyToUserAuthorizationRequest(false);
    GUILayout::FlexibleSpace();
    if (GUILayout::Button(u"Always Allow for this Site"_managed, nullptr))
        Application::ReplyToUserAuthorizationRequest(true, true);
    GUILayout::Space(5);
    if (GUILayout::Button(u"Allow"_managed, nullptr))
        Application::ReplyToUserAuthorizationRequest(true);
    GUILayout::EndHorizontal();
    GUILayout::FlexibleSpace();
}
}
