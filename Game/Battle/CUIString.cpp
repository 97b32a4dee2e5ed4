/*
 * Sets a label's text once, at start, to the localized string found under the key Bouttonname, and
 * only when b_LocalData is on.
 */
#include "Game/Battle/CUIString.tav.h"

#include "Game/Data/LocalData.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/KitLookups.h"

namespace gamebattle
{
using ovrinengine::Object;

void CUIString::Start()
{
    if (!b_LocalData)
        return;
    // A label assigned beforehand wins; otherwise the one on this object is used.
    if (!Object::op_Implicit(label))
        label = uikit::ComponentOf<uikit::UILabel>(this);
    if (Bouttonname == nullptr || Bouttonname->length == 0 || !Object::op_Implicit(label))
        return;
    if (Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance(); local != nullptr)
        label->set_text(local->GetLocalString(Bouttonname));
}
}
