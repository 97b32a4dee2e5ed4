/*
 * Turns JSON text into the message objects of a player's heroes, team and formation. ReadPlayer
 * parses the text and walks its three lists, passing each team entry to Slot, which in turn uses
 * Refines for the equipment. Number and Items sit under all of them and replace a missing or
 * mistyped value by 0 or an empty list, so text that parses as an object always gives a complete
 * message tree. Only text that is not a JSON object is reported as an error.
 */
#pragma once
// A player's heroes and team as the dispatcher would hold them, read from JSON:
//   {"heroes": [{"Cid", "ActorId", "Lv", "Quality", "FightCapability"}...],
//    "team": [{"Slot", "HeroId", "Leader", "Lock", "FightCapability",
//              "Eq": [{"Slot", "Id", "Lv", "Refine1": [{"Type", "Value"}...], "Refine2", "Refine3"}...],
//              "Jewel": {"Con", "Attack", ..., "Pen"}}...],
//    "formation": [{"Slot", "Id"}...]}
// Missing numbers are 0, a missing list is empty and a slot without "Jewel" has none.

#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/FormatSlot.tav.h"
#include "Game/Msg/Classes/Formation.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/Jewel.tav.h"
#include "Game/Msg/Classes/Property.tav.h"
#include "Game/Msg/Classes/Refine.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace gamebattle::playerjson
{
using tavrec::vm::ListOf;
using tavrec::vm::New;
using tavrec::vm::Ref;

inline uint32_t Number(const nlohmann::json& object, const char* key)
{
    auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<uint32_t>() : 0;
}

// The result refers into the parsed document, which must outlive it. The empty array is static so
// that the fallback reference stays valid after the return.
inline const nlohmann::json& Items(const nlohmann::json& object, const char* key)
{
    static const nlohmann::json empty = nlohmann::json::array();
    auto found = object.find(key);
    return found != object.end() && found->is_array() ? *found : empty;
}

// An empty array gives an empty list, not null, so an item's three refine lists are always set.
inline ListOf<msg::Refine> Refines(const nlohmann::json& lines)
{
    auto list = New<tavrec::vm::corlib::List<Ref<msg::Refine>>>();
    for (const nlohmann::json& line : lines)
    {
        auto refine = New<msg::Refine>();
        refine->set_Type(Number(line, "Type"));
        refine->set_Value(Number(line, "Value"));
        list->Add(refine);
    }
    return list;
}

// Builds one team slot. Numbers are taken over as they are: nothing checks that HeroId names a
// listed hero or that slot numbers differ.
inline Ref<msg::TeamData> Slot(const nlohmann::json& slot)
{
    auto data = New<msg::TeamData>();
    data->set_Slot(Number(slot, "Slot"));
    data->set_HeroId(Number(slot, "HeroId"));
    data->set_Leader(Number(slot, "Leader"));
    data->set_Lock(Number(slot, "Lock"));
    data->set_FightCapability(Number(slot, "FightCapability"));
    auto positions = New<tavrec::vm::corlib::List<Ref<msg::EqSlot>>>();
    for (const nlohmann::json& worn : Items(slot, "Eq"))
    {
        // Each entry yields two objects: the item itself and the position that holds it. An entry
        // without an Id still makes an item, with Id 0.
        auto item = New<msg::Equiptment>();
        item->set_Id(Number(worn, "Id"));
        item->set_Lv(Number(worn, "Lv"));
        item->set_Refine1(Refines(Items(worn, "Refine1")));
        item->set_Refine2(Refines(Items(worn, "Refine2")));
        item->set_Refine3(Refines(Items(worn, "Refine3")));
        auto position = New<msg::EqSlot>();
        position->set_Slot(Number(worn, "Slot"));
        position->set_Eq(item);
        positions->Add(position);
    }
    data->set_Eq(positions);
    // An empty object still creates a jewel, with all totals 0. A missing key, or a value such as
    // null, leaves the slot without one.
    if (auto jewel = slot.find("Jewel"); jewel != slot.end() && jewel->is_object())
    {
        auto totals = New<msg::Property>();
        totals->set_Con(Number(*jewel, "Con"));
        totals->set_Attack(Number(*jewel, "Attack"));
        totals->set_Phydef(Number(*jewel, "Phydef"));
        totals->set_Magdef(Number(*jewel, "Magdef"));
        totals->set_Hit(Number(*jewel, "Hit"));
        totals->set_Rat(Number(*jewel, "Rat"));
        totals->set_Cri(Number(*jewel, "Cri"));
        totals->set_Criadd(Number(*jewel, "Criadd"));
        totals->set_Res(Number(*jewel, "Res"));
        totals->set_Blo(Number(*jewel, "Blo"));
        totals->set_Pen(Number(*jewel, "Pen"));
        auto block = New<msg::Jewel>();
        block->set_Property(totals);
        data->set_Jewel(block);
    }
    return data;
}

// The team message, the heroes into the list; null with the reason for text that is no such object.
inline Ref<msg::HeroTeam> ReadPlayer(const std::string& text, ListOf<msg::Hero>& heroes, std::string& error)
{
    // The false switches exceptions off, so bad text comes back as a discarded value for the test
    // below.
    nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object())
    {
        // On this path heroes is left untouched, and the null return is the sign to read error.
        error = "not a JSON object";
        return Ref<msg::HeroTeam>();
    }
    // The caller's reference is pointed at a new list, so heroes from an earlier read are not
    // mixed in.
    heroes = New<tavrec::vm::corlib::List<Ref<msg::Hero>>>();
    for (const nlohmann::json& entry : Items(root, "heroes"))
    {
        auto hero = New<msg::Hero>();
        hero->set_Cid(Number(entry, "Cid"));
        hero->set_ActorId(Number(entry, "ActorId"));
        hero->set_Lv(Number(entry, "Lv"));
        hero->set_Quality(Number(entry, "Quality"));
        hero->set_FightCapability(Number(entry, "FightCapability"));
        heroes->Add(hero);
    }
    auto team = New<msg::HeroTeam>();
    auto slots = New<tavrec::vm::corlib::List<Ref<msg::TeamData>>>();
    for (const nlohmann::json& slot : Items(root, "team"))
        slots->Add(Slot(slot));
    team->set_Team(slots);
    // The formation is made even when the text has none, and then holds an empty cell list.
    auto formation = New<msg::Formation>();
    auto cells = New<tavrec::vm::corlib::List<Ref<msg::FormatSlot>>>();
    for (const nlohmann::json& entry : Items(root, "formation"))
    {
        auto cell = New<msg::FormatSlot>();
        cell->set_Slot(Number(entry, "Slot"));
        cell->set_Id(Number(entry, "Id"));
        cells->Add(cell);
    }
    formation->set_Slot(cells);
    team->set_Formation(formation);
    return team;
}
}
