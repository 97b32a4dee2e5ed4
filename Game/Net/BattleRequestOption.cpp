/*
 * Turns the battle-request option into a single start request for one section. The option's text
 * is parsed to a section id, and the section's record is found or made and published in UIGlobal
 * before the request goes out, so the state is ready when the answer arrives. Bad text or a
 * missing connection is logged and ends the attempt.
 */
#include "Game/Net/BattleRequestOption.h"

#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Runtime/ObjectModel/Utilities/CommandLine.h"

#include <string>

namespace gamenet
{
namespace
{
using tavrec::vm::Ref;

void LogError(const std::string& text)
{
    gamelogin::Debuger::LogError(tavrec::vm::String::New(("-battle-request: " + text).c_str()));
}

// The player's own record of the section when it has one (its score and dialogue flag), else a
// fresh one of the section: the battle reads the section it fights from the screens' state.
Ref<msg::Section> SectionToFight(uint32_t id)
{
    if (Ref<msg::DungeonData> dungeon = gameui::UIGlobal::dungeronData; dungeon.Get() != nullptr)
        if (auto sections = dungeon->get_Sections(); sections.Get() != nullptr)
            for (int32_t i = 0; i < sections->Count(); ++i)
                if (Ref<msg::Section> section = sections->Get(i); section.Get() != nullptr && section->get_SectionId() == id)
                    return section;
    auto section = tavrec::vm::New<msg::Section>();
    section->set_SectionId(id);
    return section;
}
}

void SendBattleRequestOption()
{
    static bool s_Sent = false;
    if (s_Sent)
        return;
    // Set before the checks, so a call that finds no option or no connection uses up the one
    // attempt too.
    s_Sent = true;
    const std::string text = GetFirstCommandLineValue("battle-request");
    if (text.empty())
        return;
    // "chapter:12" gives 12, while "chapter:12x" and "chapter:0" both give 0, which therefore
    // serves as the error value.
    const uint32_t id = ParseChapterRequest(text);
    if (id == 0)
        return LogError("\"" + text + "\" is not chapter:<section>");
    Ref<networksendhandler::SendHandler> send = NetworkMgr::m_pSend;
    if (send.Get() == nullptr)
        return LogError("no connection to send it on");
    Ref<msg::Section> section = SectionToFight(id);
    gameui::UIGlobal::curSection = section;
    gameui::UIGlobal::curTalk = int32_t(section->get_Talk());
    send->SEND_CG_REQ_START_DUNGEON(id);
}
}
