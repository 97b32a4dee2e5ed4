/*
 * Adds a copy of the prefab named in its field under its own object on waking, or nothing if the
 * prefab does not load.
 */
#include "Game/UI/UILevelScreen.tav.h"

#include "Game/UI/TestLevels.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/NGUITools.tav.h"

#include <string>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;

void UILevelScreen::Awake()
{
    const std::string path = prefab.Get() != nullptr ? tavrec::vm::String::ToUtf8(prefab.Get()) : std::string();
    Ref<GameObject> source = LoadTestLevelPrefab("UILevelScreen", path.c_str());
    if (!Object::op_Implicit(source))
        return;
    Ref<GameObject> shown = uikit::NGUITools::AddChild(get_gameObject(), source);
    // Gives the copy the prefab's exact name, for lookups by name.
    if (Object::op_Implicit(shown))
        shown->set_name(source->get_name());
}
}
