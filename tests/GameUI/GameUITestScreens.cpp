// The test screens' and the call counter's bodies.

#include "tests/GameUI/GameUITestScreens.tav.h"

#include "Game/UI/Items/UIItemCard.tav.h"

namespace gameuitest
{
void TestScreen::OnEnterBody()
{
    ++enters;
}

void TestScreen::OnExitBody()
{
    ++exits;
}

void TestScreen::CountBeforeActive()
{
    ++beforeActive;
}

void CallCounter::Count()
{
    ++count;
}

void OtherTestScreen::OnEnterBody() {}
void OtherTestScreen::OnExitBody() {}
}

namespace gameuitest
{
void CardClickRecorder::Clicked(tavrec::vm::Ref<gameui::UIItemCard> card)
{
    clicked->Add(card);
}
}
