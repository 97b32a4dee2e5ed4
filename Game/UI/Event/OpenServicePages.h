#pragma once
// What the opening-period hub's pages share: the list of reward rows of a goal table, the scroll
// panel put back at its top, the total topped up, the top-up button's way to the VIP shop and the
// pages' hero pictures.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/UI/Event/UIOpenServiceDayPayMsg.tav.h"
#include "Managed/ClassLibrary/CollectionAliases.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UITexture.tav.h"

namespace gameui
{
using OpenServiceRows = tavrec::vm::corlib::Dictionary<uint32_t, tavrec::vm::Ref<gamedata::ConfigsData::TxtOpenService>>;

// The page's rows destroyed, then one row of the kind per entry of the table in its order; the
// grid laid out again and the panel back at its top. Stops when building a row ran scripts that
// destroyed the page.
void BuildOpenServiceRows(tavrec::vm::Ref<ovrinengine::MonoBehaviour> page, tavrec::vm::Ref<uikit::UIGrid> grid,
                          tavrec::vm::Ref<ovrinengine::GameObject> prefab,
                          tavrec::vm::ListOf<ovrinengine::GameObject> objects,
                          tavrec::vm::ListOf<UIOpenServiceDayPayMsg> rows, tavrec::vm::Ref<OpenServiceRows> table,
                          uint32_t kind, tavrec::vm::Ref<uikit::UIPanel> panel);
// Destroys the row objects and empties both lists.
void ClearOpenServiceRows(tavrec::vm::ListOf<ovrinengine::GameObject> objects,
                          tavrec::vm::ListOf<UIOpenServiceDayPayMsg> rows);
// UpdateMsg of every live row, in order.
void UpdateOpenServiceRows(tavrec::vm::ListOf<UIOpenServiceDayPayMsg> rows);
void ResetScrollPanel(tavrec::vm::Ref<uikit::UIPanel> panel);
// The player's total topped up (0 before the player record or its VIP record).
float OpenServiceTopUpTotal();
// "      活动期间您已累计充值[00ff66]<total>元": the total during the activity, no closing colour.
tavrec::vm::StringRef OpenServiceTotalText();
// The VIP shop on its first page (PAY), entered as a coroutine of the page.
void EnterPayShop(tavrec::vm::Ref<ovrinengine::MonoBehaviour> page);
// The hero's card loaded into the texture (nothing without the download manager or the texture).
void LoadPageHeroCard(tavrec::vm::Ref<uikit::UITexture> texture, uint32_t heroId);
}
