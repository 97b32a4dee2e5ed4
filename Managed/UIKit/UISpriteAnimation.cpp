#include "Managed/UIKit/UISpriteAnimation.tav.h"

#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/KitStrings.h"
#include "Managed/UIKit/RealTime.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <algorithm>
#include <string>
#include <vector>

namespace uikit
{
using ovrinengine::Object;

int32_t UISpriteAnimation::get_frames()
{
    return mSpriteNames->Count();
}

int32_t UISpriteAnimation::get_framesPerSecond()
{
    return mFPS;
}

void UISpriteAnimation::set_framesPerSecond(int32_t value)
{
    mFPS = value;
}

StringRef UISpriteAnimation::get_namePrefix()
{
    return mPrefix;
}

void UISpriteAnimation::set_namePrefix(StringRef value)
{
    if (ViewOf(value) == ViewOf(mPrefix) && mPrefix.Get() != nullptr)
        return;
    mPrefix = value.Get() != nullptr ? value : ManagedOf(u"");
    RebuildSpriteList();
}

bool UISpriteAnimation::get_loop()
{
    return mLoop;
}

void UISpriteAnimation::set_loop(bool value)
{
    mLoop = value;
}

bool UISpriteAnimation::get_isPlaying()
{
    return mActive;
}

void UISpriteAnimation::StartBody()
{
    RebuildSpriteList();
}

void UISpriteAnimation::UpdateBody()
{
    if (!mActive || mSpriteNames->Count() < 2 || mFPS <= 0)
        return;
    mDelta += RealTime::get_deltaTime();
    const float rate = 1.0f / float(mFPS);
    if (mDelta < rate)
        return;
    // One step a frame however long the frame was; the surplus stays for the next.
    mDelta -= rate;
    if (++mIndex >= mSpriteNames->Count())
    {
        mIndex = 0;
        mActive = mLoop;
    }
    if (mActive && Object::op_Implicit(mSprite))
    {
        mSprite->set_spriteName(mSpriteNames->Get(mIndex));
        if (mSnap)
            mSprite->MakePixelPerfect();
    }
}

void UISpriteAnimation::RebuildSpriteList()
{
    if (!Object::op_Implicit(mSprite))
        mSprite = ComponentOf<UISprite>(this);
    mSpriteNames->Clear();
    if (!Object::op_Implicit(mSprite) || !Object::op_Implicit(mSprite->get_atlas()))
        return;
    Ref<corlib::List<Ref<UISpriteData>>> sprites = mSprite->get_atlas()->get_spriteList();
    const std::u16string_view prefix = ViewOf(mPrefix);
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < sprites->Count(); ++i)
    {
        Ref<UISpriteData> sprite = sprites->Get(i);
        if (sprite.Get() == nullptr)
            continue;
        const std::u16string_view name = ViewOf(sprite->name);
        if (name.substr(0, prefix.size()) == prefix)
            names.emplace_back(name);
    }
    // Ordinal: by UTF-16 code units.
    std::sort(names.begin(), names.end());
    for (const std::u16string& name : names)
        mSpriteNames->Add(ManagedOf(name));
}

void UISpriteAnimation::Play()
{
    mActive = true;
}

void UISpriteAnimation::Pause()
{
    mActive = false;
}

void UISpriteAnimation::ResetToBeginning()
{
    mActive = true;
    mIndex = 0;
    mDelta = 0.0f;
    if (Object::op_Implicit(mSprite) && mSpriteNames->Count() > 0)
    {
        mSprite->set_spriteName(mSpriteNames->Get(0));
        if (mSnap)
            mSprite->MakePixelPerfect();
    }
}
}
