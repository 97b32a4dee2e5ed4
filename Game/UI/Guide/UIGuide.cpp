#include "Game/UI/Guide/UIGuide.tav.h"

#include "Game/Msg/Classes/Chapter.tav.h"
#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIGuide::CheckID3010()
{
    RecordCall("UIGuide.CheckID3010");
}

void UIGuide::CheckID3011()
{
    RecordCall("UIGuide.CheckID3011");
}

void UIGuide::CheckID3012()
{
    RecordCall("UIGuide.CheckID3012");
}

void UIGuide::CheckID3017()
{
    RecordCall("UIGuide.CheckID3017");
}

void UIGuide::CheckID3020()
{
    RecordCall("UIGuide.CheckID3020");
}

bool UIGuide::CheckID3022(Ref<msg::Chapter> chapter)
{
    RecordCall(CallText("UIGuide.CheckID3022", {chapter.Get() != nullptr ? ArgText(chapter->get_ChapterId()) : std::string("null")}));
    return false;
}

void UIGuide::CheckID3024()
{
    RecordCall("UIGuide.CheckID3024");
}

void UIGuide::CheckID3028()
{
    RecordCall("UIGuide.CheckID3028");
}

void UIGuide::CheckID3029()
{
    RecordCall("UIGuide.CheckID3029");
}

void UIGuide::CheckID3030()
{
    RecordCall("UIGuide.CheckID3030");
}

void UIGuide::CheckID3031()
{
    RecordCall("UIGuide.CheckID3031");
}

void UIGuide::CheckID3032()
{
    RecordCall("UIGuide.CheckID3032");
}

void UIGuide::CheckID3034()
{
    RecordCall("UIGuide.CheckID3034");
}

void UIGuide::CheckID3035()
{
    RecordCall("UIGuide.CheckID3035");
}

void UIGuide::ShowHero(uint32_t actorId)
{
    RecordCall(CallText("UIGuide.ShowHero", {ArgText(actorId)}));
}

void UIGuide::OnGuide()
{
    RecordCall("UIGuide.OnGuide");
}

void UIGuide::ID3008_Back()
{
    RecordCall("UIGuide.ID3008_Back");
}

}
