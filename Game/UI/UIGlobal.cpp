#include "Game/UI/UIGlobal.tav.h"

#include <initializer_list>
#include <string>

namespace gameui
{
namespace
{
ListOf<int32_t> ListOfIds(std::initializer_list<int32_t> ids)
{
    auto list = New<corlib::List<int32_t>>();
    for (int32_t id : ids)
        list->Add(id);
    return list;
}
}

void UIGlobal::StaticCtorBody()
{
    NoReturnId = ListOfIds({1, 57, 6, 70, 104, 103, 127, 131, 82, 144, 146, 142, 151, 153, 155, 161, 160, 164, 170, 147, 158});
    NoRecId = ListOfIds({1, 8, 6, 2, 170});
    openUI = New<corlib::List<UI>>();
}

void UIPopupManager::StaticCtorBody()
{
    confirms = New<corlib::List<StringRef>>();
}

void UIPopupManager::ConfirmTipsBody(ConfirmType kind, StringRef title, StringRef text)
{
    auto textOf = [](StringRef value) { return value.Get() != nullptr ? String::ToUtf8(value.Get()) : std::string(); };
    Ref<corlib::List<StringRef>> shown = confirms;
    shown->Add(String::New((std::to_string(int32_t(kind)) + "|" + textOf(title) + "|" + textOf(text)).c_str()));
}

void UITimer::UpdateLocalTimeBody()
{
    localTimeUpdates = localTimeUpdates + 1;
}
}
