/*
 * Gives the hero screens their shared lookups, texts and wiring as free functions. Lookups answer
 * a miss with null or empty text, so a screen can keep drawing when the tables or the hero store
 * lack something. Misses in the tables pass through function-local sets that keep each one from
 * being logged again. A screen goes from a Cid to its stored record, from there to the hero
 * message, and from the hero's ActorId to the table row.
 */
#include "Game/UI/Hero/HeroScreenCommon.h"

#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

namespace gameui
{
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamedata::ConfigsData;
using ovrinengine::Object;
using tavrec::vm::Ref;

Ref<ConfigsData::Hero> HeroRowOrLog(uint32_t actorId)
{
    Ref<ConfigsData::Hero> row;
    Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>> rows = ConfigsData::cfg_hero;
    if (rows.Get() != nullptr && rows->TryGetValue(actorId, &row) && row.Get() != nullptr)
        return row;
    // Main thread only, as every screen.
    static std::set<uint32_t> reported;
    // insert tells whether the id was new, so one call both remembers the miss and decides whether
    // to log it.
    if (reported.insert(actorId).second)
        gamelogin::Debuger::LogWarning(tavrec::vm::String::New(
            ("cfg_hero has no row " + std::to_string(actorId) + "; the hero is shown with the fallback pictures").c_str()));
    return Ref<ConfigsData::Hero>();
}

void LogMissingRowOnce(const char* table, int64_t id)
{
    // Main thread only, as every screen.
    static std::set<std::pair<std::string, int64_t>> reported;
    // The key pairs table and id, so id 7 missing from "Gift" does not silence id 7 missing from
    // "Giftlist".
    if (reported.insert({table, id}).second)
        gamelogin::Debuger::LogWarning(tavrec::vm::String::New((std::string(table) + " has no entry " + std::to_string(id)).c_str()));
}

std::string HeroTalentsText(Ref<HeroProperty> hp)
{
    if (hp.Get() == nullptr)
        return std::string();
    Ref<ConfigsData::TxtGiftlist> list;
    Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtGiftlist>>> lists = ConfigsData::cfg_Giftlist;
    if (lists.Get() == nullptr || !lists->TryGetValue(hp->GiftID, &list) || list.Get() == nullptr || list->Giftteam.Get() == nullptr)
    {
        // A GiftID of 0 yields empty text without a log line; another id that finds no list is
        // logged.
        if (hp->GiftID != 0)
            LogMissingRowOnce("Giftlist", hp->GiftID);
        return std::string();
    }
    tavrec::vm::ListOf<ConfigsData::GiftTeam> entries = list->Giftteam.Get();
    Ref<tavrec::vm::corlib::Dictionary<int32_t, Ref<ConfigsData::TxtGift>>> gifts = ConfigsData::cfg_Gift;
    std::string text;
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        Ref<ConfigsData::GiftTeam> entry = entries->Get(i);
        if (entry.Get() == nullptr || entry->Gift_id == 0)
            continue;
        // A negative Juexing_LV never locks. Otherwise the hero's color must reach it: color 2
        // against Juexing_LV 3 is grey, against 2 it is awakened. Both sides are widened to 64
        // bits so that a signed and an unsigned value compare by their real size.
        const bool locked = entry->Juexing_LV >= 0 && int64_t(hp->color) < int64_t(entry->Juexing_LV);
        Ref<ConfigsData::TxtGift> gift;
        if (gifts.Get() == nullptr || !gifts->TryGetValue(entry->Gift_id, &gift) || gift.Get() == nullptr)
            LogMissingRowOnce("Gift", entry->Gift_id);
        // The colour goes by the index in the list, not by the number of lines written, so a
        // skipped empty entry does not shift the colours after it.
        text += locked ? Utf8Of(UIConstValue::get_Gray()) : HeroTalentPlaceColour(i);
        if (gift.Get() != nullptr)
            text += Utf8Of(gift->name) + " " + Utf8Of(gift->describe);
        if (i != entries->Count() - 1)
            text += "[-]\n";
    }
    return text;
}

Ref<HeroProperty> StoredHeroRecord(uint32_t cid)
{
    Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<HeroProperty>>> store = CHeroData::heros;
    Ref<HeroProperty> record;
    // A record without its hero message is treated as absent, so a non-null result can be used
    // without testing its hero again.
    if (store.Get() != nullptr && store->TryGetValue(cid, &record) && record.Get() != nullptr && record->hero.Get() != nullptr)
        return record;
    return nullptr;
}

Ref<msg::Hero> HeroOfRecord(Ref<HeroProperty> record)
{
    return record.Get() != nullptr ? Ref<msg::Hero>(record->hero.Get()) : Ref<msg::Hero>();
}

uint32_t SteppedHeroCid(uint32_t cid, int32_t by)
{
    Ref<msg::HeroData> data = UIGlobal::heroData;
    tavrec::vm::ListOf<msg::Hero> heroes =
        data.Get() != nullptr ? tavrec::vm::ListOf<msg::Hero>(data->get_Hero()) : tavrec::vm::ListOf<msg::Hero>();
    if (heroes.Get() == nullptr || heroes->Count() == 0)
        return cid;
    const int32_t count = heroes->Count();
    int32_t at = 0;
    // The loop does not stop at a match, so the last one wins; without a match the index stays 0.
    for (int32_t i = 0; i < count; ++i)
        if (Ref<msg::Hero>(heroes->Get(i))->get_Cid() == cid)
            at = i;
    // The remainder of a negative number is negative in C++, hence the added count: with 5 heroes,
    // stepping -1 from index 0 gives -1, then 4, the last hero.
    const int32_t to = ((at + by) % count + count) % count;
    return Ref<msg::Hero>(heroes->Get(to))->get_Cid();
}

void RegisterHeroScreen(Ref<UIBase> screen)
{
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(screen);
}

void UnregisterHeroScreen(Ref<UIBase> screen)
{
    Ref<UIBase> registered;
    // The registry is keyed by name, so the entry found is compared by reference before it is
    // removed.
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager) && UIManager::mUIScript.Get() != nullptr &&
        UIManager::mUIScript->TryGetValue(screen->ScreenName(), &registered) && registered.Get() == screen.Get())
        manager->UnRegisterUI(screen->ScreenName());
}

Ref<ovrinengine::WWW> StartHeroModelDownload(tavrec::vm::StringRef card, const char* screen)
{
    // Creating the request can throw. The exception is caught here so that it does not break off
    // the coroutine step that asked for the model.
    try
    {
        return New<ovrinengine::WWW>(gamedata::L_wwwLoad::WGetReadPath(card, gamedata::LoadType::HERO_MODE));
    }
    catch (const TavrecExceptionWrapper& failed)
    {
        LogLine(std::string(screen) + ": no model download: " +
                Utf8Of(tavrec::vm::Exception::MessageOf(failed.GetException())));
        return nullptr;
    }
}

void HeroScreenTip(const char* text)
{
    ShowCommonTip(tavrec::vm::String::New(text));
}

void WireHeroScreenButton(Ref<uikit::UIButton> button, Ref<uikit::EventDelegate::Callback> callback)
{
    if (Object::op_Implicit(button))
        uikit::EventDelegate::Add(button->onClick, callback);
}

// Places count from 0; a place outside 0 to 4 gets no colour code, and its text then carries no
// opening tag.
std::string HeroTalentPlaceColour(int32_t place)
{
    switch (place)
    {
    case 0: return Utf8Of(UIConstValue::get_White());
    case 1: return Utf8Of(UIConstValue::get_Greed());
    case 2: return Utf8Of(UIConstValue::get_Blue());
    case 3: return Utf8Of(UIConstValue::get_Purple());
    case 4: return Utf8Of(UIConstValue::get_Orange());
    default: return std::string();
    }
}

std::string WholeNumberText(float value)
{
    // A float converts to double exactly, so the rounding sees the true value: 2.5 gives 3 and
    // -2.5 gives -3.
    const double whole = std::round(double(value));
    // Room for the largest float's 39 digits and its sign.
    char text[48];
    // A whole number inside 64 bits prints as that integer (one that rounds to zero as "0", never
    // "-0"): the digits "%.0f" gives, without the float formatter's multi-word arithmetic (the
    // level-up screen prints eight a step). Beyond, and NaN or infinity, the formatter's own text.
    if (std::abs(whole) < 0x1p63)
        return std::string(text, std::to_chars(text, text + sizeof text, int64_t(whole)).ptr);
    // NaN reaches this line because its comparison above is false, which also keeps it out of the
    // integer cast, where it would be undefined.
    std::snprintf(text, sizeof text, "%.0f", whole);
    return text;
}

float ExperienceBarValue(double exp, uint32_t need)
{
    // The zero test avoids a division by zero. The share is not clamped here: 150 of 100 gives
    // 1.5.
    return need != 0 ? float(exp / double(need)) : 1.0f;
}
}
