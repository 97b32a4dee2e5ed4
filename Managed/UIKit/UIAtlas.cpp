/*
 * Keeps a material and a list of named sprites, and finds sprites by name. The texture is read
 * from the material on each call, so replacing the material replaces it too. LogMissing reports
 * names that have no sprite.
 */
#include "Managed/UIKit/UIAtlas.tav.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Debug.h"

namespace uikit
{
void UISpriteData::CtorBody()
{
}

Ref<ovrinengine::Material> UIAtlas::get_spriteMaterial()
{
    return material;
}

void UIAtlas::set_spriteMaterial(Ref<ovrinengine::Material> value)
{
    material = value;
}

ListOf<UISpriteData> UIAtlas::get_spriteList()
{
    return mSprites;
}

void UIAtlas::set_spriteList(ListOf<UISpriteData> value)
{
    mSprites = value;
}

Ref<ovrinengine::Texture> UIAtlas::get_texture()
{
    return ovrinengine::Object::op_Implicit(material) ? material->get_mainTexture() : nullptr;
}

Ref<UISpriteData> UIAtlas::GetSprite(StringRef name)
{
    if (name.Get() == nullptr || mSprites.Get() == nullptr)
        return nullptr;
    // A linear search that skips null entries; of two sprites with one name, the earlier wins.
    for (int32_t i = 0; i < mSprites->Count(); ++i)
    {
        Ref<UISpriteData> sprite = mSprites->Get(i);
        if (sprite.Get() != nullptr && sprite->name == name)
            return sprite;
    }
    return nullptr;
}

void UIAtlas::LogMissing(StringRef name)
{
    if (mMissingLogged.Get() == nullptr)
        mMissingLogged = New<corlib::List<StringRef>>();
    // Each name is warned about once per atlas, so a lookup repeated every frame does not flood
    // the log.
    if (mMissingLogged->Contains(name))
        return;
    mMissingLogged->Add(name);
    ovrinengine::Debug::LogWarning(corlib::Concat(u"UIAtlas "_managed, get_name(), u": no sprite named \""_managed,
                                                  name, u"\""_managed),
                                   this);
}
}
