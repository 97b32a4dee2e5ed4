#pragma once

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

#include <cstdint>

// What the map holds under the ID, given a guess of it: the guess itself when the map holds exactly
// that object. The caller goes on with the guess, opaque to the compiler (which would otherwise take
// the map's equal answer instead), so that its next loads start while the map's levels are fetched.
inline Object* FindByInstanceIDGuessing(int32_t instanceID, Object* guess)
{
    Object* found = Object::FindByInstanceIDUnlocked(instanceID);
    if (guess == nullptr || found != guess)
        return found;
    asm("" : "+r"(guess));
    return guess;
}

// During a batch's wake-up (main thread): the entry after the one being woken. A file lists a game
// object's components right after it, and the game object's repair looks them up.
struct NextWokenEntry
{
    int32_t instanceID = 0;
    Object* object = nullptr;
};
extern thread_local NextWokenEntry t_NextWokenEntry;

// The next woken entry's object when the entry has the ID, else null: only a guess for
// FindByInstanceIDGuessing, as that object may have been destroyed since it was listed.
inline Object* ObjectOfNextWokenEntry(int32_t instanceID)
{
    return t_NextWokenEntry.instanceID == instanceID ? t_NextWokenEntry.object : nullptr;
}
