/*
 * Keeps one server's address, port, name and id on its list entry and shows the name and state
 * through whichever widgets are set.
 */
#include "Game/UI/UIServerInfo.tav.h"

#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

namespace gameui
{
void UIServerInfo::SetValue(StringRef _ip, int32_t _port, StringRef _name, StringRef _stateLabel, StringRef _stateIcon, int32_t id)
{
    ip = _ip;
    port = _port;
    mName = _name;
    serverId = id;
    // The data fields are filled before any widget is touched, and a missing label skips only its
    // own text.
    if (Ref<uikit::UILabel> name = label; ovrinengine::Object::op_Implicit(name))
        name->set_text(_name);
    // A button without its sprites still carries the server.
    if (Ref<uikit::UISprite> state = sp_stateLabel; ovrinengine::Object::op_Implicit(state))
        state->set_spriteName(_stateLabel);
    if (Ref<uikit::UISprite> icon = sp_stateIcon; ovrinengine::Object::op_Implicit(icon))
        icon->set_spriteName(_stateIcon);
}

void UIServerInfo::OnDestroy()
{
    label = nullptr;
    sp_stateLabel = nullptr;
    sp_stateIcon = nullptr;
}
}
