#include "Game/Battle/HerosAddLift.tav.h"

#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gamebattle
{
using ovrinengine::Color;
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
// Numbers glide up less far than words.
constexpr float kNumberGlide = 150.0f;
constexpr float kWordGlide = 170.0f;

Color Lerp(Color a, Color b, float t)
{
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

StringRef WithNumber(const char16_t* word, int32_t m)
{
    const std::string digits = std::to_string(m);
    return String::NewFromUtf16((std::u16string(word) + std::u16string(digits.begin(), digits.end())).c_str(),
                                static_cast<int32_t>(std::char_traits<char16_t>::length(word) + digits.size()));
}
}

void HerosAddLift::Update()
{
    m_cleattime += ovrinengine::Time::get_deltaTime() * 0.5f;
    if (m_cleattime > 1)
    {
        Object::Destroy(get_gameObject());
        return;
    }
    if (Ref<ovrinengine::TextMesh> text = TxT_lift; Object::op_Implicit(text))
        text->set_color(Lerp(End_Color, Start_Color, m_cleattime));
    Ref<ovrinengine::Transform> at = get_transform();
    at->set_position(Vector3::Lerp(at->get_position(), End_Pos, m_cleattime));
}

void HerosAddLift::Show(StringRef text, Color from, Color to, float height)
{
    if (!Object::op_Implicit(TxT_lift))
        TxT_lift = ovrinengine::ComponentAs<ovrinengine::TextMesh>(GetComponent(ovrinengine::TypeObjectOf<ovrinengine::TextMesh>()).Get());
    str_lift = text;
    End_Color = from;
    Start_Color = to;
    if (Ref<ovrinengine::TextMesh> mesh = TxT_lift; Object::op_Implicit(mesh))
        mesh->set_text(text);
    End_Pos = get_transform()->get_position();
    End_Pos.y += height;
}

void HerosAddLift::Onlift(int32_t m)
{
    const Color colour = m >= 1 ? Color::get_green() : Color::get_red();
    Show(String::New(((m >= 1 ? "+" : "") + std::to_string(m)).c_str()), colour, colour, kNumberGlide);
}

void HerosAddLift::OnCrilift(int32_t m)
{
    Show(WithNumber(u"暴击", m), Color::get_red(), Color::get_red(), kNumberGlide);
}

void HerosAddLift::OnPoisonlift(int32_t m)
{
    Show(WithNumber(u"中毒\n", m), Color::get_green(), Color::get_green(), kNumberGlide);
}

void HerosAddLift::OnShowxishoushanghai()
{
    Show(u"吸收伤害"_managed, Color::get_green(), Color::get_green(), kWordGlide);
}

void HerosAddLift::Onmianyi(int32_t n)
{
    Show(n == 1 ? u"法术免疫"_managed : n == 2 ? u"物理免疫"_managed : u"无敌免疫"_managed, Color::get_red(), Color::get_green(),
         kWordGlide);
}

void HerosAddLift::OnshowRat()
{
    Show(u"闪避"_managed, Color::get_red(), Color::get_green(), kWordGlide);
}

void HerosAddLift::OnShowrat()
{
    Show(u"暴击"_managed, Color::get_red(), Color::get_green(), kWordGlide);
}

void HerosAddLift::OnShowblo()
{
    Show(u"格挡"_managed, Color::get_red(), Color::get_green(), kWordGlide);
}

void HerosAddLift::OnOnfanshang()
{
    Show(u"反伤伤害"_managed, Color::get_red(), Color::get_green(), kWordGlide);
}

void HerosAddLift::Onshowstring(int32_t kind)
{
    static const char16_t* const kWords[] = {u"闪避", u"免疫", u"暴击", u"格挡", u"晕", u"中毒"};
    if (kind < 1 || kind > 6)
        return;
    const Color colour = kind == 1 ? Color::get_blue() : Color::get_black();
    const char16_t* word = kWords[kind - 1];
    Onshowstring(String::NewFromUtf16(word, static_cast<int32_t>(std::char_traits<char16_t>::length(word))));
    End_Color = Start_Color = colour;
}

void HerosAddLift::Onshowstring(StringRef text)
{
    str_lift = text;
    End_Pos = get_transform()->get_position();
    End_Pos.y += kNumberGlide;
}
}
