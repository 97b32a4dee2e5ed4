/*
 * Supplies fixed colour tags and level caps. The tags use the [rrggbb] markup that UILabel reads
 * inside a text, so a caller puts one in front of the words it colours.
 */
#include "Game/UI/Common/UIConstValue.tav.h"

namespace gameui
{
StringRef UIConstValue::get_Greed() { return u"[00ff66]"_managed; }
StringRef UIConstValue::get_Black() { return u"[000000]"_managed; }
StringRef UIConstValue::get_Red() { return u"[FF0000]"_managed; }
StringRef UIConstValue::get_Orange() { return u"[ff9000]"_managed; }
StringRef UIConstValue::get_Yellow() { return u"[FFFF00]"_managed; }
StringRef UIConstValue::get_White() { return u"[FFFFFF]"_managed; }
StringRef UIConstValue::get_Blue() { return u"[4e9cfc]"_managed; }
StringRef UIConstValue::get_Purple() { return u"[ff00f6]"_managed; }
StringRef UIConstValue::get_Gray() { return u"[808080]"_managed; }
StringRef UIConstValue::get_Copper() { return u"[CC9933]"_managed; }

uint32_t UIConstValue::get_MaxLv() { return 100; }
uint32_t UIConstValue::get_MaxAwake() { return 9; }
uint32_t UIConstValue::get_MaxQuality() { return 12; }
uint32_t UIConstValue::get_MaxPlayLv() { return 100; }
// UICommonShop.cpp keeps the same cap in its own kTopVipLv, so changing one does not change the
// other.
uint32_t UIConstValue::get_MaxVipLv() { return 15; }
}
