#pragma once
// Fills an object with another object's state by writing the source into a memory buffer and reading
// the destination back from it. References travel as instance IDs, so the copy points at the same
// objects as the source.

#include <cstddef>
#include <cstdint>
#include <vector>

class Object;

// Replaces buffer's contents with the object's serialized bytes; logs when writing fails.
void WriteObjectToBuffer(Object& object, std::vector<uint8_t>& buffer, uint32_t options);
// Reads the object from the buffer; logs when the read ran past its end.
void ReadObjectFromBuffer(Object& object, const std::vector<uint8_t>& buffer, uint32_t options);
void ReadObjectFromBuffer(Object& object, const uint8_t* data, size_t size, uint32_t options);
// Same class only (and, for objects whose layout varies per instance, the same type tree); then the
// copy and the destination's AfterLoad with mode 4.
void CopyObjectSerializedState(Object& source, Object& destination);
