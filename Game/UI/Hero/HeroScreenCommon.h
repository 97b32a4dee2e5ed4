#pragma once
// What the hero screens share: a hero's table row, the owned heroes' stored records and their
// order, the tip box, buttons' clicks, and the number format the values show in.
//
// The server may send a hero the client's content does not know yet: such a hero is shown with
// the fallback pictures and empty numbers, and its id is logged once (not every frame).

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Managed/Engine/Assets/WWW.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Game/UI/UIBase.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
// The row of the table id, or null with the miss logged the first time this id is missed.
tavrec::vm::Ref<gamedata::ConfigsData::Hero> HeroRowOrLog(uint32_t actorId);

// Logs that the table (or cache) has no entry of the id, the first time that table misses that id.
void LogMissingRowOnce(const char* table, int64_t id);

// The hero's talent list line by line: each talent's colour (grey until awakened, else by its
// place), name and description, "[-]\n" after every entry but the list's last; empty entries are
// skipped. A list or talent the tables lack is logged once and leaves its text empty.
std::string HeroTalentsText(tavrec::vm::Ref<gamebattle::HeroProperty> hp);

// The stored record of the owned hero (the hero store's, without formation bonuses), or null when
// the store lacks it or it carries no hero.
tavrec::vm::Ref<gamebattle::HeroProperty> StoredHeroRecord(uint32_t cid);
tavrec::vm::Ref<msg::Hero> HeroOfRecord(tavrec::vm::Ref<gamebattle::HeroProperty> record);

// The Cid of the owned hero `by` places after (negative: before) the last one of that Cid in the
// player's hero list, wrapping around; from the first when none has it. The Cid itself without
// heroes.
uint32_t SteppedHeroCid(uint32_t cid, int32_t by);

// The screen in the screen registry, and out of it when it is the one registered under its name
// (a second screen, refused by the registry, leaves the registered one alone).
void RegisterHeroScreen(tavrec::vm::Ref<UIBase> screen);
void UnregisterHeroScreen(tavrec::vm::Ref<UIBase> screen);

// The download of a hero card's model bundle; null, with the reason logged under the screen's name,
// when the player cannot make web requests (the caller then takes the packaged model, as after a
// failed download).
tavrec::vm::Ref<ovrinengine::WWW> StartHeroModelDownload(tavrec::vm::StringRef card, const char* screen);

// The text in the common tip box, when there is one.
void HeroScreenTip(const char* text);

// The button's click runs the callback, when the prefab has the button.
void WireHeroScreenButton(tavrec::vm::Ref<uikit::UIButton> button, tavrec::vm::Ref<uikit::EventDelegate::Callback> callback);

// An experience bar's value: the share of the level's need, a full bar where the level needs
// nothing (the last level's row, or a level the table lacks).
float ExperienceBarValue(double exp, uint32_t need);

// The colour code of an awakened talent by its place in the hero's list (white to orange); none
// from the sixth.
std::string HeroTalentPlaceColour(int32_t place);

// A value in the number format "0" the hero screens show values in: a whole number, halves
// rounded away from zero.
std::string WholeNumberText(float value);
}
