#pragma once
// Helpers of the script field serialization tests: the runtime with the test assembly, one
// command cache per class, and the passes run over memory streams.

#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "Runtime/Mono/Serialization/ScriptTransfers.h"
#include "tests/ScriptSerialization/ScriptTestAssembly.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ovrintest
{
// The test assembly's stand-in, not the engine's texture class.
using scripttest::Texture2D;

// The cache slot of a class, as its script cache record would keep it.
ScriptCommandCacheSlot* CommandCacheOf(TavrecClass* klass);

std::vector<uint8_t> WriteScript(TavrecObjectHeader* instance, uint32_t options = 0);
// Reads into the instance from [0, rangeSize) of the bytes (all of them by default); answers
// whether the reader stayed sound, and where it stopped.
bool ReadScript(const std::vector<uint8_t>& bytes, TavrecObjectHeader* instance, uint32_t options = 0, size_t* end = nullptr,
                size_t rangeSize = SIZE_MAX);
TypeTreeNode DescribeScript(TavrecObjectHeader* instance);
// Every node: type, name, size, flags, array mark and version, indented by depth.
std::string DumpTypeTree(const TypeTreeNode& node);
// The names of the commands of a pass's list, group contents indented.
std::string DescribeCommandList(TavrecClass* klass, SerializationCommandKey key);

ovrinengine::RectOffset* NewRectOffset(const RectOffset& value);
// A style with a distinct value in every member; background is the normal state's texture.
ovrinengine::GUIStyle* NewStyle(const char* name, int32_t background, int32_t font);

// The test class with a value in every serialized field (wrappers 7, 8 and 9 registered).
scripttest::Everything* NewFilledEverything();
}
