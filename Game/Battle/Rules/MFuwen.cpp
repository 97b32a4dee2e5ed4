/*
 * Sorts a given list of runes into two decks by the target of each rune-skill row and hands both
 * to CALGRune, keeping one list of all the ids beside them.
 */
#include "Game/Battle/Rules/MFuwen.tav.h"

#include "Game/Battle/Rules/CALGRuneBase.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
void MFuwen::OnsetFuwen(ListOf<msg::Rune> Rune)
{
    // A list is missing only after a fault elsewhere; the lists are then rebuilt empty.
    for (ListOf<uint32_t>* list : {&m_fuwenIDlist, &m_fuwenIDlistLeft, &m_fuwenIDlistRight})
    {
        if (*list == nullptr)
            *list = New<corlib::List<uint32_t>>();
        (*list)->Clear();
    }
    if (Rune == nullptr)
        return;
    constexpr uint32_t kOwnTeam = 1;
    // Walking from the end reverses the order: ids 5, 0, 7 give m_fuwenIDlist 7, 5, the 0 being
    // skipped.
    for (int32_t i = Rune->Count() - 1; i >= 0; --i)
    {
        Ref<msg::Rune> rune = Rune->Get(i);
        if (rune == nullptr || rune->get_Id() == 0)
            continue;
        const uint32_t id = rune->get_Id();
        m_fuwenIDlist->Add(id);
        // The id is in m_fuwenIDlist by now, so a rune without a row is absent only from the
        // decks.
        Ref<gamedata::ConfigsData::TxtRuneSkill> row = gamedata::ConfigsData::Getcfg_runeSkill(id);
        if (row == nullptr)
        {
            const std::string text = "Rune " + std::to_string(id) + " has no rune-skill row: it is left out of the decks";
            ovrinengine::Debug::LogWarning(tavrec::vm::String::New(text.c_str()));
            continue;
        }
        (row->target == kOwnTeam ? m_fuwenIDlistLeft : m_fuwenIDlistRight)->Add(id);
    }
    CALGRune->InitLeftPlayOne(m_fuwenIDlistLeft);
    CALGRune->InitRightPlayOne(m_fuwenIDlistRight);
}
}
