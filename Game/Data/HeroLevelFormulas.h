#pragma once
// A hero's attributes at a level from its table row and the three main-attribute conversion rows
// (strength, agility, intelligence). Single precision throughout, each sum taken left to right:
// the server computes the same values in the same order, so both sides agree to the bit.

#include "Game/Data/ConfigsData.tav.h"

#include <cstdint>

namespace gamedata
{
struct HeroLevelAttributes
{
    float str = 0;
    float dex = 0;
    float inte = 0;
    float con = 0;
    float attack = 0;
    float phydef = 0;
    float magdef = 0;
};

// Level 1 adds no growth; the level is taken less one in unsigned arithmetic.
inline HeroLevelAttributes HeroAtLevel(const ConfigsData::Hero& row, const ConfigsData::Properties& k1,
                                       const ConfigsData::Properties& k2, const ConfigsData::Properties& k3, uint32_t level)
{
    const float g = float(double(uint32_t(level - 1)));
    HeroLevelAttributes a;
    a.str = row.str + g * row.addStr;
    a.dex = row.dex + g * row.addDex;
    a.inte = row.inte + g * row.addInt;
    // Every main attribute feeds life and the defences, each by its own kind's coefficient.
    a.con = row.con + g * row.addCon + a.str * k1.con + a.dex * k2.con + a.inte * k3.con;
    a.phydef = row.phydef + g * row.addPhydef + a.str * k1.phydef + a.dex * k2.phydef + a.inte * k3.phydef;
    a.magdef = row.magdef + g * row.addMagdef + a.str * k1.Magdef + a.dex * k2.Magdef + a.inte * k3.Magdef;
    // Only the hero's own main attribute feeds attack; a kind outside 1 to 3 adds nothing.
    a.attack = row.attack + g * row.addAttack;
    switch (row.stype)
    {
    case 1: a.attack = a.attack + a.str * k1.attack; break;
    case 2: a.attack = a.attack + a.dex * k2.attack; break;
    case 3: a.attack = a.attack + a.inte * k3.attack; break;
    default: break;
    }
    return a;
}

// The table rating of a row at a level: critical damage and penetration do not enter it, and the
// ratings are the row's own (they do not grow).
inline float HeroPowerAtLevel(const ConfigsData::Hero& row, const HeroLevelAttributes& a)
{
    return a.con + 10.0f * a.attack + 5.0f * a.phydef + 5.0f * a.magdef + 1.5f * row.hit + 15.0f * row.rat +
           15.0f * row.cri + 15.0f * row.res + 15.0f * row.blo;
}
}
