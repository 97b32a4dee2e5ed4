#include "Game/Battle/WarMainUI.tav.h"

#include "Game/Battle/Rules/MFuwen.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Msg/Classes/FRuneData.tav.h"

#include <cstdint>

namespace gamebattle
{
void WarMainUI::Getupdataui(uint32_t id, uint32_t fanxiang)
{
    if (id == 0)
        return;
    Ref<S_fuwen> card = New<S_fuwen>();
    card->id = id;
    card->fanxing = fanxiang;
    listnewfuwen->Add(card);
}

void WarMainUI::Setupdataui(int32_t n)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    const bool refilled = battle != nullptr && battle->mfuwen != nullptr && n == battle->mfuwen->N_luenghuigeshu;
    shownCountdown = refilled ? 0 : n;
}

void WarMainUI::SendRuneID(Ref<msg::FRuneData> frunedata)
{
    if (frunedata != nullptr)
        sentRunes->Add(frunedata);
}
}
