/*
 * Places the level's popups at its start, then adds a hidden copy of the reconnect prefab under
 * the box panel and hands it to UIBoxManager. Without a manager, prefab or panel it stops before
 * adding the box.
 */
#include "Game/UI/UILevelPopups.tav.h"

#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/TestLevels.h"
#include "Managed/UIKit/NGUITools.tav.h"

#include <string>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;

void UILevelPopups::Start()
{
    constexpr const char* kOwner = "UILevelPopups";
    PlaceLevelPopups(kOwner);
    Ref<UIBoxManager> boxes = UIBoxManager::instance;
    if (!Object::op_Implicit(boxes))
    {
        LogLine(std::string(kOwner) + ": the level has no UIBoxManager");
        return;
    }
    Ref<GameObject> prefab = LoadTestLevelPrefab(kOwner, "UIPrefabs/Reconnect");
    Ref<GameObject> panel = GameObject::Find(u"UIMessageBox/BoxPanel"_managed);
    if (!Object::op_Implicit(prefab) || !Object::op_Implicit(panel))
        return;
    // Hidden before its first frame: a box made active would start its timeline at once.
    Ref<GameObject> box = uikit::NGUITools::AddChild(panel, prefab);
    if (Object::op_Implicit(box))
    {
        box->SetActive(false);
        // Handed over only once hidden; if no copy was made, reconnectGo keeps the value it had.
        boxes->reconnectGo = box;
    }
}
}
