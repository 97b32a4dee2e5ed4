#pragma once
// A screen's members by name: the feature navigation hands its starting values to whatever screen
// a prefab carries, also screens whose classes the game does not build yet, as the prefab loader
// fills serialised fields. A member that is missing or of another type is logged with the screen's
// class name and left alone, so a broken prefab shows and nothing half-set enters.

#include "Game/UI/UIBase.tav.h"

#include <cstdint>
#include <initializer_list>

namespace gameui
{
using tavrec::vm::ObjectRef;
using tavrec::vm::Ref;

bool SetScreenField(Ref<UIBase> screen, const char* field, uint32_t value);
bool SetScreenField(Ref<UIBase> screen, const char* field, int32_t value);
bool SetScreenField(Ref<UIBase> screen, const char* field, bool value);
bool SetScreenField(Ref<UIBase> screen, const char* field, ObjectRef value);
// The reference a field holds; null when the field is missing or not a reference.
ObjectRef ScreenField(Ref<UIBase> screen, const char* field);
// Calls the screen's method of that name and parameter count; each argument is the address of
// its value (for a reference, of the slot that holds it). False when it is missing or threw.
bool CallScreen(Ref<UIBase> screen, const char* method, std::initializer_list<void*> arguments = {});
}
