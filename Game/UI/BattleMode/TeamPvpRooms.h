#pragma once
// What the hall of team battles and its room side share: the requests both send, the room types
// and the player's own id.

#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"

#include <cstdint>

namespace gameui::teampvp
{
constexpr int32_t kEnterHallRequest = 163;
// Room Type: 1 matching (the second team found by the server), anything else custom (2 when made here).
constexpr uint32_t kMatchingRoom = 1, kCustomRoom = 2;

inline uint32_t OwnPlayerId()
{
    tavrec::vm::Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr ? player->get_PlayerId() : 0;
}

// The chat screen, when it is registered.
inline void OpenChatScreen()
{
    tavrec::vm::Ref<UIBase> chat;
    if (UIManager::mUIScript->TryGetValue(tavrec::vm::String::New("UIChat"), &chat) && ovrinengine::Object::op_Implicit(chat))
        chat->EnterCurUI();
}
}
