/*
 * Opens a small box on F1 and sends add-item and add-hero requests for the numbers typed into it.
 * Start ties bt_add to OnAdd, which takes its texts from TextOf and has Read turn them into
 * numbers.
 */
#include "Game/UI/Common/UITestAdd.tav.h"

#include "Game/Data/TableText.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Managed/Engine/Application/Input.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIInput.tav.h"

#include <string>

namespace gameui
{
using ovrinengine::Object;

namespace
{
constexpr int32_t kOpenKey = 282; // F1

// The field's text when it is set and not empty.
StringRef TextOf(Ref<uikit::UIInput> input)
{
    if (!Object::op_Implicit(input))
        return nullptr;
    StringRef text = input->get_value();
    return text.Get() != nullptr && text->length > 0 ? text : StringRef();
}

// On false the reason is logged under the field's name, and OnAdd gives up.
bool Read(StringRef text, const char* field, uint32_t& value)
{
    if (gamedata::TryParseUInt32(gamedata::ViewOf(text), value))
        return true;
    gamelogin::Debuger::LogError(tavrec::vm::String::New((std::string("UITestAdd: ") + field + " is not a number").c_str()));
    return false;
}
}

void UITestAdd::Start()
{
    if (Object::op_Implicit(bt_add))
        uikit::EventDelegate::Add(bt_add->onClick, uikit::EventDelegate::Callback::New<&UITestAdd::OnAdd>(this));
}

void UITestAdd::Update()
{
    if (ovrinengine::Input::GetKeyDown(ovrinengine::KeyCode(kOpenKey)) && Object::op_Implicit(go_testAddBox))
        go_testAddBox->SetActive(true);
}

void UITestAdd::OnAdd()
{
    StringRef item = TextOf(itemId), count = TextOf(itemNum), hero = TextOf(heroId);
    // An item needs both its id and its number; with just one of them filled in, the item part is
    // skipped without a message.
    const bool sendItem = item.Get() != nullptr && count.Get() != nullptr;
    uint32_t itemValue = 0, countValue = 0, heroValue = 0;
    if (sendItem && (!Read(item, "itemId", itemValue) || !Read(count, "itemNum", countValue)))
        return;
    // All numbers are read before anything is sent: item 5, number 2 and hero "x" send nothing at
    // all.
    if (hero.Get() != nullptr && !Read(hero, "heroId", heroValue))
        return;
    Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend;
    if (send.Get() == nullptr)
        return;
    if (sendItem)
        send->SEND_CG_REQ_ADD_ITEM(itemValue, countValue);
    if (hero.Get() != nullptr)
        send->SEND_CG_REQ_ADD_HERO(heroValue);
}
}
