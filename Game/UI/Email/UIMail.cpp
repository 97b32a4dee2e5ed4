#include "Game/UI/Email/UIMail.tav.h"

#include "Game/Msg/Classes/Email.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIMail::ShowNewNum()
{
    RecordCall("UIMail.ShowNewNum");
}

void UIMail::UpdateCurEmail(Ref<msg::Email> mail)
{
    RecordCall(CallText("UIMail.UpdateCurEmail", {ArgText(mail->get_EmailId())}));
}

void UIMail::ShowMailContent()
{
    RecordCall("UIMail.ShowMailContent");
}

void UIMail::DeleteMail(uint32_t id)
{
    RecordCall(CallText("UIMail.DeleteMail", {ArgText(id)}));
}
}
