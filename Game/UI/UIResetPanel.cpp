/*
 * Records the local position and clip offset of each listed panel in Awake and puts them back on
 * every enable and disable. The lists mRecorded, pos and clipOffset run in parallel: one index
 * means the same panel in all three, so they must be filled and cleared together.
 */
#include "Game/UI/UIResetPanel.tav.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/UIKit/UIPanel.tav.h"

namespace gameui
{
using ovrinengine::Object;
using uikit::UIPanel;

namespace
{
int32_t RecordOf(ListOf<UIPanel> recorded, UIPanel* panel)
{
    for (int32_t i = 0; i < recorded->Count(); ++i)
        if (recorded->Get(i).Get() == panel)
            return i;
    return -1;
}
}

void UIResetPanel::Awake()
{
    mRecorded->Clear();
    pos->Clear();
    clipOffset->Clear();
    if (!panels)
        return;
    for (int32_t i = 0; i < panels->Count(); ++i)
    {
        Ref<UIPanel> panel = panels->Get(i);
        // Missing and repeated panels are skipped before the first Add, so the three lists keep
        // the same length and a panel has one record.
        if (!Object::op_Implicit(panel) || RecordOf(mRecorded, panel) >= 0)
            continue;
        mRecorded->Add(panel);
        pos->Add(panel->get_transform()->get_localPosition());
        clipOffset->Add(panel->get_clipOffset());
    }
}

void UIResetPanel::OnEnable()
{
    Restore();
}

void UIResetPanel::OnDisable()
{
    Restore();
}

void UIResetPanel::OnDestroy()
{
    panels = nullptr;
}

void UIResetPanel::Restore()
{
    if (!panels)
        return;
    // By the panel, not by its place in the list: a list changed since Awake restores each panel
    // it recorded to its own record.
    for (int32_t i = 0; i < panels->Count(); ++i)
    {
        Ref<UIPanel> panel = panels->Get(i);
        if (!Object::op_Implicit(panel))
            continue;
        const int32_t at = RecordOf(mRecorded, panel);
        if (at < 0)
        {
            // Restore runs on each enable and disable; mReported limits the warning to one for
            // each panel.
            if (RecordOf(mReported, panel) < 0)
            {
                mReported->Add(panel);
                ovrinengine::Debug::LogWarning(tavrec::vm::corlib::Concat(
                    {u"UIResetPanel: the panel "_managed, panel->get_name().Get(),
                     u" was added after the panels were recorded; it is left where it is"_managed}));
            }
            continue;
        }
        panel->get_transform()->set_localPosition(pos->Get(at));
        panel->set_clipOffset(clipOffset->Get(at));
    }
}
}
