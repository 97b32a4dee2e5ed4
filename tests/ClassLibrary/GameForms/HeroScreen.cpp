/*
 * Loads the hero table into rows keyed by id and shows the outcome of a hero upgrade.
 * OnUpgradeAnswer looks up the rows InitHeroDataBody stored, so the table has to be filled first;
 * an id without a row only adds a message.
 */
#include "tests/ClassLibrary/GameForms/HeroScreen.tav.h"
#include "tests/ClassLibrary/GameForms/ShopTable.tav.h"
#include "tests/ClassLibrary/GameForms/StandIns.h"

namespace gameforms
{
void HeroConfig::InitHeroDataBody(StringRef txt)
{
    auto rows = ToolCSV::ReadTXT(txt);
    for (auto cells : *rows)
    {
        auto row = New<TxtHeroData>();
        row->id = ConfigsData::uintParse(cells[0]);
        row->name = cells[1];
        row->quality = cells[2];
        row->maxLevel = ConfigsData::uintParse(cells[3]);
        // The cell counts tenths, so "25" adds 2.5 to baseGrowth; the float divisor keeps the
        // fraction.
        row->growth = baseGrowth + ConfigsData::uintParse(cells[4]) / 10.0f;
        auto skills = Split(cells[5], u';');
        // An empty cell still splits into one piece, which parses to skill 0.
        row->skills = ArrayOf<uint32_t>::New(skills->Length());
        for (int32_t i = 0; i < skills->Length(); i++)
            row->skills[i] = ConfigsData::uintParse(skills[i]);
        cfg_heroData[row->id] = row;
    }
}

int32_t HeroConfig::QualityRankBody(StringRef quality)
{
    if (quality == u"white"_managed)
        return 1;
    if (quality == u"green"_managed)
        return 2;
    if (quality == u"blue"_managed)
        return 3;
    if (quality == u"purple"_managed)
        return 4;
    if (quality == u"orange"_managed)
        return 5;
    // Unknown names rank below every listed quality.
    return 0;
}

void UIHero::OnEnterBody()
{
    title = u""_managed;
    messages->Clear();
}

void UIHero::OnExitBody()
{
    if (upgradeEffect != nullptr)
        upgradeEffect->SetActive(false);
}

void UIHero::OnUpgradeAnswer(int32_t result, uint32_t id, uint32_t newLevel)
{
    // Drops an answer for a hero other than the one on screen.
    if (ui_cur == nullptr || id != heroId)
        return;
    Ref<HeroConfig::TxtHeroData> row;
    if (!HeroConfig::cfg_heroData->TryGetValue(id, &row))
    {
        messages->Add(Concat(u"unknown hero "_managed, id));
        return;
    }
    if (result != 0)
    {
        messages->Add(Concat(u"upgrade refused: "_managed, result));
        return;
    }
    // Capped before power and title are derived from it.
    level = newLevel > row->maxLevel ? row->maxLevel : newLevel;
    power = level * row->growth * 10.0f;
    title = Concat(row->name, u" Lv."_managed, level, level == row->maxLevel ? u" (max)"_managed : u""_managed);
    if (HeroConfig::QualityRank(row->quality) >= 4 && upgradeEffect != nullptr)
        upgradeEffect->SetActive(true);
    for (uint32_t skill : *row->skills)
    {
        // The last two digits are the level needed: skill 30215 is ready from level 15. Zero marks
        // an empty entry.
        if (skill != 0 && level >= skill % 100)
            messages->Add(Concat(u"skill "_managed, skill, u" ready"_managed));
    }
}
}
