/*
 * Shared helpers that fill, refresh and clear a page's list of reward rows, and small actions its
 * pages have in common. The caller owns two lists, one of row objects and one of row components,
 * and BuildOpenServiceRows refills both from a goal table before the scroll panel returns to its
 * top. UpdateOpenServiceRows later works from the component list alone. Page, grid, panel and
 * texture are tested before use because they may be gone by then.
 */
#include "Game/UI/Event/OpenServicePages.h"

#include "Game/Login/DownLoadManager.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/Data/TableRows.h"
#include "Managed/ClassLibrary/Text.h"

namespace gameui
{
using ovrinengine::Object;
namespace corlib = tavrec::vm::corlib;

namespace
{
constexpr uint32_t kVipShopPayPage = 1;
constexpr float kEnterDelay = 0.001f;
}

void BuildOpenServiceRows(Ref<ovrinengine::MonoBehaviour> page, Ref<uikit::UIGrid> grid,
                          Ref<ovrinengine::GameObject> prefab, ListOf<ovrinengine::GameObject> objects,
                          ListOf<UIOpenServiceDayPayMsg> rows, Ref<OpenServiceRows> table, uint32_t kind,
                          Ref<uikit::UIPanel> panel)
{
    // Clearing comes before the null test, so a missing list still lets the other one be emptied.
    ClearOpenServiceRows(objects, rows);
    if (objects.Get() == nullptr || rows.Get() == nullptr)
        return;
    for (uint32_t id : gamedata::TableKeysOf(table))
    {
        bool alive = true;
        Ref<UIOpenServiceDayPayMsg> row = AddGridRow<UIOpenServiceDayPayMsg>(page, grid, prefab, objects, alive);
        if (!alive)
            return;
        // A null row is skipped and the remaining ids still get theirs.
        if (row.Get() == nullptr)
            continue;
        row->Init(id, kind);
        // Init can run scripts that close the page. Leaving here keeps the row out of the list and
        // the grid and panel untouched.
        if (!Object::op_Implicit(page))
            return;
        rows->Add(row);
    }
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
    ResetScrollPanel(panel);
}

void ClearOpenServiceRows(ListOf<ovrinengine::GameObject> objects, ListOf<UIOpenServiceDayPayMsg> rows)
{
    DestroyGridRows(objects);
    if (rows.Get() != nullptr)
        rows->Clear();
}

void UpdateOpenServiceRows(ListOf<UIOpenServiceDayPayMsg> rows)
{
    // Count is read again on each pass, so a list that shrinks during UpdateMsg is not read past
    // its end.
    for (int32_t i = 0; rows.Get() != nullptr && i < rows->Count(); ++i)
        if (Ref<UIOpenServiceDayPayMsg> row = rows->Get(i); Object::op_Implicit(row))
            row->UpdateMsg();
}

void ResetScrollPanel(Ref<uikit::UIPanel> panel)
{
    if (!Object::op_Implicit(panel))
        return;
    // Position and clip offset go back together; resetting just one would leave the visible window
    // shifted against the content.
    panel->get_transform()->set_localPosition(ovrinengine::Vector3{0.0f, 0.0f, 0.0f});
    panel->set_clipOffset(ovrinengine::Vector2{0.0f, 0.0f});
}

float OpenServiceTopUpTotal()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    Ref<msg::VipInfo> vip = player.Get() != nullptr ? player->get_Vip() : nullptr;
    return vip.Get() != nullptr ? vip->get_Rmb() : 0.0f;
}

StringRef OpenServiceTotalText()
{
    // The total stands between the colour code and the unit, so both the number and the unit take
    // that colour.
    return corlib::Concat(u"      活动期间您已累计充值"_managed, UIConstValue::get_Greed().Get(), OpenServiceTopUpTotal(),
                          u"元"_managed);
}

void EnterPayShop(Ref<ovrinengine::MonoBehaviour> page)
{
    // The page runs the coroutine, so without a live page the shop is not entered.
    if (Object::op_Implicit(page))
        page->StartCoroutine(UIQuickEnter::EnterVipShop(kVipShopPayPage, kEnterDelay));
}

void LoadPageHeroCard(Ref<uikit::UITexture> texture, uint32_t heroId)
{
    if (Ref<gamedata::DownLoadManager> downloads = gamedata::DownLoadManager::instance;
        Object::op_Implicit(downloads) && Object::op_Implicit(texture))
        downloads->SetHeroCard(texture, heroId);
}
}
