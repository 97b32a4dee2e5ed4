/*
 * Plays a sprite animation whose frames are the atlas sprites that share a name prefix, in name
 * order. Awake builds the name list through RebuildSpriteList, and Update feeds game time to
 * OnUpdate, which steps the index and shows the frame. A looping effect runs on; any other counts
 * its passes, replays the heroes' hit animation between them and destroys its object after the
 * last.
 */
#include "Game/Battle/EffBase.tav.h"

#include "Game/Battle/ZemmoEff.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <algorithm>
#include <vector>

namespace gamebattle
{
using ovrinengine::Object;

void EffBase::CollectSpriteNamesBody(Ref<uikit::UISprite> sprite, StringRef prefix, ListOf<StringRef> names)
{
    names->Clear();
    if (!Object::op_Implicit(sprite) || !Object::op_Implicit(sprite->get_atlas()))
        return;
    ListOf<uikit::UISpriteData> sprites = sprite->get_atlas()->get_spriteList();
    // A null prefix becomes an empty view, which each name matches.
    const std::u16string_view start = prefix ? std::u16string_view(prefix->chars, size_t(prefix->length)) : std::u16string_view();
    for (int32_t i = 0; sprites && i < sprites->Count(); ++i)
    {
        StringRef name = sprites->Get(i)->name;
        if (name && std::u16string_view(name->chars, size_t(name->length)).substr(0, start.size()) == start)
            names->Add(name);
    }
    // Ordinal order: by UTF-16 units.
    for (int32_t i = 1; i < names->Count(); ++i)
        for (int32_t j = i; j > 0; --j)
        {
            StringRef a = names->Get(j - 1);
            StringRef b = names->Get(j);
            if (std::u16string_view(a->chars, size_t(a->length)) <= std::u16string_view(b->chars, size_t(b->length)))
                break;
            names->Set(j - 1, b);
            names->Set(j, a);
        }
}

void EffBase::ShowSpriteBody(Ref<uikit::UISprite> sprite, StringRef name)
{
    if (!Object::op_Implicit(sprite))
        return;
    sprite->set_spriteName(name);
    sprite->MakePixelPerfect();
}

float EffBase::OnInitBody(bool loop, float duration)
{
    mLoop = loop;
    // A looping effect has no length of its own, so the caller's duration is returned unchanged.
    if (loop)
        return duration;
    // Frames set the length of one pass: 8 names at 10 per second give 0.8, and with Looop_Num 3
    // the result is 2.4. Without names or a rate, the caller's duration counts as one pass.
    if (mSpriteNames->Count() >= 1 && mFPS >= 1)
        duration = float(mSpriteNames->Count()) / float(mFPS);
    return duration * float(Looop_Num);
}

void EffBase::StartBody()
{
}

void EffBase::RebuildSpriteList()
{
    // Links already set are kept, so this can run again on each prefix change.
    if (!Object::op_Implicit(go) && Object::op_Implicit(get_transform()->get_parent()))
        go = uikit::ComponentOf<ZemmoEff>(get_transform()->get_parent());
    if (!Object::op_Implicit(mSprite))
        mSprite = uikit::ComponentOf<uikit::UISprite>(this);
    CollectSpriteNames(mSprite, mPrefix, mSpriteNames);
}

void EffBase::Awake()
{
    RebuildSpriteList();
    mIndex = 0;
}

void EffBase::Update()
{
    OnUpdate(GameTime::get_deltaTime());
}

void EffBase::OnUpdate(float frameTime)
{
    const int32_t count = mSpriteNames->Count();
    if (!mActive || count < 2 || !ovrinengine::Application::get_isPlaying() || mFPS <= 0)
        return;
    mDelta += frameTime;
    // mDelta is time elapsed in this pass and mRate the time at which the next frame is due. A
    // call moves one frame at most; after a long frame the following calls catch up.
    if (mRate >= mDelta)
        return;
    mRate += 1.0f / float(mFPS);
    ++mIndex;
    if (mIndex >= count)
    {
        // Both clocks restart with the pass, so leftover time is dropped.
        mDelta = 0.0f;
        mIndex = 0;
        mRate = 0.0f;
        if (!mLoop)
        {
            ++cur_loop;
            // With Looop_Num 3, the first two passes end in a hit animation and the third ends the
            // effect.
            if (cur_loop < Looop_Num)
            {
                for (int32_t i = 0; i < heronum && i < EnemyHerolist->Count(); ++i)
                    if (Ref<ZemmoHero> hero = EnemyHerolist->Get(i); Object::op_Implicit(hero))
                        hero->Playanmshouji();
            }
            else
            {
                // Lowering the flag also skips the sprite change below.
                mActive = false;
                Object::Destroy(get_gameObject());
            }
        }
    }
    if (mActive)
        ShowSprite(mSprite, mSpriteNames->Get(mIndex));
}

void EffBase::Onfanhui()
{
    Object::Destroy(get_gameObject());
}

int32_t EffBase::get_framesPerSecond()
{
    return mFPS;
}

void EffBase::set_framesPerSecond(int32_t value)
{
    mFPS = value;
}

bool EffBase::get_loop()
{
    return mLoop;
}

void EffBase::set_loop(bool value)
{
    mLoop = value;
}

bool EffBase::get_isPlaying()
{
    return mActive;
}

StringRef EffBase::get_namePrefix()
{
    return mPrefix;
}

void EffBase::set_namePrefix(StringRef value)
{
    if (mPrefix == value)
        return;
    mPrefix = value;
    // The names depend on the prefix, so the list is rebuilt at once.
    RebuildSpriteList();
}
}
