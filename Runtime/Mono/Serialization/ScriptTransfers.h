#pragma once
// Entry points of script field serialization, one per transfer pass: a MonoBehaviour (or any
// script-backed object) calls the one of its transfer after its native fields, when it has a
// managed instance. The slot is the script class's command cache (null: a list for this call only).

#include "Runtime/Mono/Serialization/SerializationCommands.h"

class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;
class TypeTreeBuilder;

void TransferScriptInstance(BinaryWriteTransfer& transfer, TavrecObjectHeader* instance, TavrecClass* klass, ScriptCommandCacheSlot* slot);
void TransferScriptInstance(BinaryReadTransfer& transfer, TavrecObjectHeader* instance, TavrecClass* klass, ScriptCommandCacheSlot* slot);
void TransferScriptInstance(PPtrRemapTransfer& transfer, TavrecObjectHeader* instance, TavrecClass* klass, ScriptCommandCacheSlot* slot);
void TransferScriptInstance(TypeTreeBuilder& transfer, TavrecObjectHeader* instance, TavrecClass* klass, ScriptCommandCacheSlot* slot);
// A clone's fields from its source's instance of the same class, as written, read back and remapped
// through the remap transfer: false, with nothing changed, when the class has a field other than a
// plain value, a string or an object reference (or a serialization callback).
bool CopyScriptInstance(const TavrecObjectHeader* source, TavrecObjectHeader* clone, TavrecClass* klass, ScriptCommandCacheSlot* slot,
                        PPtrRemapTransfer& remap);

// Behaviours stored under another layout bind their stored script before their bytes are converted
// into the class's layout (the script decides the fields).
void InstallStoredBehaviourLayout();
