#include "Game/UI/Team/UIReplaceHero.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIReplaceHero::OnEnter()
{
    RecordCall(CallText("UIReplaceHero.OnEnter", {ArgText(isReplace)}));
}
}
