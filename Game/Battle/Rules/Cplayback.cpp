// The scripted battle's steps: the compact hit lists of attack steps, and the replay of one attack
// step on the running battle's heroes.

#include "Game/Battle/Rules/MesRecords.tav.h"

#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Login/VersionFiles.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/corlib/CoreLibrary.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace gamebattle
{
// Named, not anonymous: the battle's files share unity batches.
namespace playbacksteps
{
// Keeps a long broken entry from flooding the error message.
constexpr size_t kShownEntry = 40;

// Throws and does not return, so callers can go on as if the entry were good. The number counts
// from 1 and includes the skipped entries.
[[noreturn]] void RefuseEntry(size_t number, const std::string& entry, const char* why)
{
    const std::string shown = entry.size() > kShownEntry ? entry.substr(0, kShownEntry) + "..." : entry;
    const std::string message = "hit list entry " + std::to_string(number) + " \"" + gamedata::PrintableText(shown) + "\" " + why;
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateFormat(message.c_str()));
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string Trimmed(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// A decimal int with an optional sign and blanks around it, as the tables write them.
bool ParseInt(const std::string& field, int32_t& value)
{
    const std::string digits = Trimmed(field);
    // Steps over one sign. An empty field and a lone sign both leave no digits and are refused
    // just below.
    size_t at = digits.empty() || (digits[0] != '-' && digits[0] != '+') ? 0 : 1;
    if (at == digits.size())
        return false;
    // Checked by hand because strtoll would stop quietly at the first stray character and read
    // "12x" as 12.
    for (size_t i = at; i < digits.size(); ++i)
        if (digits[i] < '0' || digits[i] > '9')
            return false;
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    const long long parsed = std::strtoll(digits.c_str(), nullptr, 10);
    // The second test catches what fits 64 bits but not 32, such as 2147483648. On failure the
    // caller's value is left untouched.
    if (errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = int32_t(parsed);
    return true;
}

std::vector<std::string> Split(const std::string& text, const char* separators)
{
    // Starts with one part, so even an empty text gives one. Neighbouring separators give an empty
    // part: "1::3" becomes three fields, and ParseInt refuses the middle one.
    std::vector<std::string> parts(1);
    for (char c : text)
    {
        if (std::string_view(separators).find(c) != std::string_view::npos)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// The hero on the cell of the side; a cell that the side does not hold throws.
Ref<ZemmoHero> HeroAt(int32_t team, int32_t cell, const char* who)
{
    Ref<ZemmoTeam> side = ZemmoTeam::OfSide(team);
    Ref<ZemmoHero> hero;
    // Success means that the cell is held, not that the hero's object still exists; callers check
    // that with Exists.
    if (side.Get() == nullptr || !side->heroteam->TryGetValue(cell, &hero))
    {
        const std::string message = std::string("the replayed ") + who + "'s cell " + std::to_string(cell) + " of team " +
                                    std::to_string(team) + " holds no hero";
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateByName(
            tavrec::vm::corlib::CoreLibrary().GetImage(), "System.Collections.Generic", "KeyNotFoundException", message.c_str()));
    }
    return hero;
}

bool Exists(Ref<ZemmoHero> hero)
{
    return hero.Get() != nullptr && ovrinengine::Object::op_Implicit(hero);
}
}

// Reads hits parted by "&", with fields in the order team, cell, damage, state and an optional
// fifth, fanshang. "2:5:120:0&2:6:80:4:15" gives two hits, the first with a fanshang of 0. One bad
// entry throws and no list is returned.
ListOf<Cplayback::listhurt> Cplayback::GetlistHBody(StringRef text)
{
    auto hits = tavrec::vm::New<tavrec::vm::corlib::List<Ref<listhurt>>>();
    if (text.Get() == nullptr)
        return hits;
    const std::vector<std::string> entries = playbacksteps::Split(tavrec::vm::String::ToUtf8(text), "&");
    for (size_t n = 0; n < entries.size(); ++n)
    {
        const std::string& entry = entries[n];
        // Passes over the empty piece a trailing "&" leaves, and any single character.
        if (entry.size() <= 1)
            continue;
        // Trimmed before splitting: a carriage return also separates fields, so one at the end
        // would otherwise add an empty field.
        const std::vector<std::string> fields = playbacksteps::Split(playbacksteps::Trimmed(entry), ":\r");
        if (fields.size() < 4)
            playbacksteps::RefuseEntry(n + 1, entry, "has fewer than four fields");
        if (fields.size() > 5)
            playbacksteps::RefuseEntry(n + 1, entry, "has more than five fields");
        // Zeroed, so a missing fifth field reads as 0.
        int32_t values[5] = {};
        for (size_t f = 0; f < fields.size(); ++f)
            if (!playbacksteps::ParseInt(fields[f], values[f]))
                playbacksteps::RefuseEntry(n + 1, entry, "has a field that is no decimal integer");
        Ref<listhurt> hit = tavrec::vm::New<listhurt>();
        hit->Team = values[0];
        hit->Cell_pos = values[1];
        hit->hurt = values[2];
        hit->hurtstate = values[3];
        hit->fanshang = values[4];
        hits->Add(hit);
    }
    return hits;
}

// Replays an attack step by filling the attacker's skill with the recorded hits and then starting
// the attack. Steps of another kind or without attack data do nothing.
void Cplayback::OnplayAttackBody(Ref<Cplayback> step)
{
    if (step.Get() == nullptr || step->data.Get() == nullptr || step->data->playtype != PlayType::Attack)
        return;
    Ref<DataAttack> attack = step->data->attack;
    if (attack.Get() == nullptr)
        return;
    // Every cell is looked up before anything changes: a bad step leaves the battle as it was.
    Ref<ZemmoHero> attacker = playbacksteps::HeroAt(attack->Team, attack->Cell_pos, "attacker");
    ListOf<listhurt> hits = attack->listhurtH;
    // Runs parallel to hits: an empty hit gets an empty hero, so that one index serves both lists
    // later.
    auto struck = tavrec::vm::New<tavrec::vm::corlib::List<Ref<ZemmoHero>>>();
    for (int32_t i = 0; hits.Get() != nullptr && i < hits->Count(); ++i)
    {
        Ref<listhurt> hit = hits->Get(i);
        struck->Add(hit.Get() != nullptr ? playbacksteps::HeroAt(hit->Team, hit->Cell_pos, "struck hero") : Ref<ZemmoHero>());
    }
    if (!playbacksteps::Exists(attacker))
        return;

    attacker->TakeAction(attack->attacktype);
    if (attack->attacktype == 1)
        if (Ref<ZemmoAtSkill> normal = attacker->zemmoatpugong; normal.Get() != nullptr)
            normal->Fury = 25;
    // Read after TakeAction, so that it is the skill in use once the action is set.
    Ref<ZemmoAtSkill> skill = attacker->useSkill;
    if (skill.Get() == nullptr)
        return;
    // Both lists are emptied first, or targets of an earlier attack would remain among this
    // step's.
    skill->listhurt->Clear();
    skill->listhurtH->Clear();
    for (int32_t i = 0; i < struck->Count(); ++i)
    {
        Ref<ZemmoHero> hero = struck->Get(i);
        // A struck hero already gone takes nothing: its hit would reach a destroyed object.
        if (!playbacksteps::Exists(hero))
            continue;
        // Not null here: an empty hit has an empty hero and was passed over above.
        Ref<listhurt> hit = hits->Get(i);
        Ref<HurtHero> record = tavrec::vm::New<HurtHero>();
        record->Hero = hero;
        record->hurt = hit->hurt;
        record->hurttype = hit->hurtstate;
        record->hurtrebound = hit->fanshang;
        record->Fury = 25;
        // Record and hero are added together, so both lists keep the same order and length.
        skill->listhurtH->Add(record);
        skill->listhurt->Add(hero);
    }
    // Comes last, when the skill's lists are complete.
    attacker->OnplayAttack();
}
}
