/*
 * Opens a panel on click, building it from a prefab the first time and reactivating that same copy
 * on later clicks.
 */
#include "Game/UI/Main/UIShowPanel.tav.h"

#include "Game/UI/TestLevels.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;

void UIShowPanel::OnClick()
{
    // The test also fails for a destroyed panel, so one that was destroyed elsewhere is built
    // again.
    if (Object::op_Implicit(m_Panel))
    {
        m_Panel->SetActive(true);
        return;
    }
    const std::string path = prefab.Get() != nullptr ? tavrec::vm::String::ToUtf8(prefab.Get()) : std::string();
    Ref<GameObject> source = LoadTestLevelPrefab("UIShowPanel", path.c_str());
    // Loading may have run scripts that destroyed this button.
    if (!Object::op_Implicit(source) || !Object::op_Implicit(this))
        return;
    // Climbs to the topmost transform so that the panel hangs under the root and not under this
    // button.
    Ref<ovrinengine::Transform> root = get_transform();
    while (Ref<ovrinengine::Transform> parent = root->get_parent())
        root = parent;
    m_Panel = uikit::NGUITools::AddChild(root->get_gameObject(), source);
}

void UIShowPanel::OnDestroy()
{
    m_Panel = nullptr;
}
}
