#pragma once
// The item icon of the bag's widgets: the sprite from the item atlas holding it, or else the first
// sprite of the atlas the widget already has.

#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

namespace gameui
{
inline void ShowBagItemIcon(tavrec::vm::Ref<uikit::UISprite> sprite, tavrec::vm::StringRef icon)
{
    if (!ovrinengine::Object::op_Implicit(sprite))
        return;
    tavrec::vm::Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
    tavrec::vm::Ref<uikit::UIAtlas> atlas =
        ovrinengine::Object::op_Implicit(atlases) && icon.Get() != nullptr ? UIMethod::SearchAtlas(atlases->itemAtlas, icon) : nullptr;
    if (atlas.Get() != nullptr)
    {
        sprite->set_atlas(atlas);
        sprite->set_spriteName(icon);
        return;
    }
    tavrec::vm::Ref<uikit::UIAtlas> own = sprite->get_atlas();
    if (!ovrinengine::Object::op_Implicit(own))
        return;
    auto sprites = own->get_spriteList();
    if (sprites.Get() != nullptr && sprites->Count() != 0)
        sprite->set_spriteName(tavrec::vm::Ref<uikit::UISpriteData>(sprites->Get(0))->name);
}
}
