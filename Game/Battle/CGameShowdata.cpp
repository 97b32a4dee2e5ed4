/*
 * Shows a short floating text that grows in, stays for a while and then destroys its own object. A
 * caller picks one of the On methods, which passes text, font choice and rise to Show; many also
 * set mode. Update then does the animation, and moves the object only if Setmove was called and
 * mode is 1, the value Onlift sets.
 */
#include "Game/Battle/CGameShowdata.tav.h"

#include "Game/Battle/GameTime.tav.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <string>

namespace gamebattle
{
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
enum ShowFont
{
    kKeepFont = 0,
    kRedFont = 1,
    kGreenFont = 2,
};
// A word rises above a number, the two loudest words further still.
constexpr float kLoudRise = 50.0f;

StringRef SignedText(int32_t m)
{
    // Only the plus sign has to be added, since to_string writes the minus itself: 5 gives "+5",
    // -5 gives "-5" and 0 gives "0".
    return String::New(((m >= 1 ? "+" : "") + std::to_string(m)).c_str());
}
}

void CGameShowdata::Awake()
{
    myTransform = get_transform();
    // Zero scale keeps the text invisible until Update starts to grow it.
    myTransform->set_localScale(Vector3{0, 0, 0});
}

void CGameShowdata::Start()
{
    // Counted in the scaled time that Update adds up. The 1 is the growing phase, the rest is the
    // stay at full size: StopTime 2 and Scaletime 4 give 9, which is 0.25 s of growing and 2 s of
    // staying.
    Runtime = StopTime * Scaletime + 1.0f;
}

void CGameShowdata::Update()
{
    m_cleattime += GameTime::get_deltaTime() * Scaletime;
    if (m_cleattime > Runtime)
    {
        Object::Destroy(get_gameObject());
        return;
    }
    Ref<ovrinengine::Transform> at = Object::op_Implicit(myTransform) ? myTransform : get_transform();
    if (move && mode == 1)
        at->set_position(Vector3::op_Addition(at->get_position(), Vec_move));
    // Capped at 1 so that the text stops growing at S_baozi, its full scale.
    const float t = std::min(m_cleattime, 1.0f);
    at->set_localScale(Vector3{S_baozi.x * t, S_baozi.y * t, S_baozi.z * t});
}

void CGameShowdata::Show(StringRef text, int32_t font, float rise)
{
    if (Ref<uikit::UILabel> shown = label; Object::op_Implicit(shown))
    {
        shown->set_text(text);
        if (font != kKeepFont)
        {
            if (Ref<ovrinengine::Font> chosen = font == kRedFont ? font_hong : font_lv; Object::op_Implicit(chosen))
                shown->set_trueTypeFont(chosen);
            shown->set_color(font == kRedFont ? ovrinengine::Color::get_red() : ovrinengine::Color::get_green());
        }
    }
    Ref<ovrinengine::Transform> at = get_transform();
    Start_Pos.y += 140;
    // The rise starts from the current position, so the object must be placed before Show runs,
    // and a second call lifts it again.
    End_Pos = at->get_position();
    End_Pos.y += rise;
    at->set_position(End_Pos);
}

void CGameShowdata::Onlift(int32_t m)
{
    mode = 1;
    Show(SignedText(m), m >= 1 ? kGreenFont : kRedFont, hight);
}

void CGameShowdata::OnBaoji(int32_t m)
{
    S_baozi = Vector3{1, 1, 1};
    Show(SignedText(m), m >= 1 ? kGreenFont : kRedFont, hight);
}

void CGameShowdata::OnCrilift(int32_t m)
{
    mode = 0;
    Show(String::New(("/baoji" + std::to_string(m)).c_str()), kRedFont, hight + Addhight);
}

void CGameShowdata::OnPoisonlift(int32_t)
{
    mode = 0;
    Show(u"/zhongdu "_managed, kRedFont, hight + Addhight);
}

void CGameShowdata::OnShowxishoushanghai()
{
    mode = 0;
    Show(u"/xishou "_managed, kRedFont, hight + Addhight);
}

void CGameShowdata::Onmianyi(int32_t n)
{
    mode = 0;
    // 3 and 2 have their own words; every other value gets the last one.
    Show(n == 3 ? u"/wudi"_managed : n == 2 ? u"/wulimianyi"_managed : u"/fashumiyi"_managed, kRedFont, hight + Addhight);
}

void CGameShowdata::OnOnfanshang()
{
    mode = 0;
    Show(u"/fanshuan"_managed, kRedFont, hight + Addhight);
}

void CGameShowdata::OnAddnuqu()
{
    mode = 0;
    Show(u"/jianuqi/jianujian"_managed, kRedFont, hight + Addhight);
}

void CGameShowdata::Onjiannuqi()
{
    mode = 0;
    Show(u"/jiannuqi/jiannujian"_managed, kRedFont, hight + Addhight);
}

void CGameShowdata::OnshowRat()
{
    mode = 0;
    Show(u"/shanbi"_managed, kGreenFont, hight + Addhight);
}

void CGameShowdata::OnShowrat()
{
    mode = 0;
    S_baozi = Vector3{1, 1, 0.8f};
    Show(u"/baoji"_managed, kRedFont, hight + Addhight + kLoudRise);
}

void CGameShowdata::OnShowblo()
{
    mode = 0;
    Show(u"/gedan"_managed, kRedFont, hight + Addhight);
}

void CGameShowdata::OnShowxisheng()
{
    mode = 0;
    Show(u"/xisheng"_managed, kRedFont, hight + Addhight + kLoudRise);
}

void CGameShowdata::OnShowname(StringRef name)
{
    Show(name, kKeepFont, hight + Addhight);
}

void CGameShowdata::Setmove()
{
    move = true;
}
}
