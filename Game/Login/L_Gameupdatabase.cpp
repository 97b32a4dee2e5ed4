/*
 * Shows the state of an update: a slider and a percent label follow a fraction, and a popup with a
 * retry button reports failure. LoginManager sends "GetProgress" and "GetSdEFF" by name with a
 * boxed float and bool, so those method names and parameter types must stay as they are.
 */
#include "Game/Login/L_Gameupdatabase.tav.h"
#include "Game/Login/DownLoad.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"

#include "libtavrec/vm/String.h"
#include "libtavrec/vm/corlib/NumberText.h"

namespace gamelogin
{
void L_Gameupdatabase::Start()
{
    if (Ref<uikit::UIButton> button = bt_retry; ovrinengine::Object::op_Implicit(button))
        uikit::EventDelegate::Add(button->onClick, uikit::EventDelegate::Callback::New<&L_Gameupdatabase::OnRetry>(this));
}

void L_Gameupdatabase::Update() {}

void L_Gameupdatabase::GetProgress(float pro)
{
    if (Ref<uikit::UISlider> slider = progress; ovrinengine::Object::op_Implicit(slider))
        slider->set_value(pro);
    if (Ref<uikit::UILabel> label = lable; ovrinengine::Object::op_Implicit(label))
    {
        // The float's own text (seven significant digits, invariant): 0.125 shows "12.5%".
        label->set_text(String::New((tavrec::vm::corlib::FormatSingleUtf8(pro * 100.0f) + "%").c_str()));
    }
}

void L_Gameupdatabase::GetSdEFF(bool err)
{
    if (Ref<ovrinengine::GameObject> popup = popSDErr; ovrinengine::Object::op_Implicit(popup))
        popup->SetActive(err);
}

void L_Gameupdatabase::OnRetry()
{
    // Hidden before the retry, so that an error reported while Retry runs can show the popup again
    // and have it stay.
    GetSdEFF(false);
    // The retry may end the sequence's waiting and run the screen's handlers: looked up afresh.
    if (Ref<DownLoad> download = DownLoad::Statics()->current; ovrinengine::Object::op_Implicit(download))
        download->Retry();
}
}
