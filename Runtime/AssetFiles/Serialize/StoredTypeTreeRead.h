#pragma once
// Reading data stored under another type tree than the running class's (the class gained, lost or
// retyped fields since the file was written). The stored bytes are rewritten into the running
// class's layout, walking both trees: fields are matched by name and type, stored fields the class
// lacks are skipped by the stored tree's sizes, arrays and alignment marks, fields the file lacks
// take the object's current values, and numbers change width or kind (integers of every width,
// floats, bool). The binary read transfer then reads the result as usual.

#include "Runtime/ObjectModel/Serialize/TypeTree.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Deeper stored trees are refused (script classes nest eight levels, a few nodes each).
constexpr int kMaxStoredTypeTreeDepth = 64;

// Whether a tree read from outside can drive a read: no deeper than the limit; leaves of 1, 2, 4
// or 8 bytes (the width of their type when it is a number); arrays holding an int "size" and one
// element and variable-sized; other nodes the sum of their children's sizes, or variable when one
// of them is. error says why not.
bool IsUsableStoredTypeTree(const TypeTreeNode& tree, std::string& error);

// Rewrites storedSize bytes stored under storedTree into the layout of currentTree. currentBytes
// are the object's current state written in currentTree's layout from position 0: they give the
// fields the file lacks (fields missing inside a new array element are zero, empty or false).
// storedStart is the stream position the stored bytes were read from, since alignment counts from
// the stream's start. False, with error saying why, for an unusable stored tree or bytes that do
// not match it (cut short, counts that cannot fit, a result out of proportion to the input).
bool ConvertToCurrentLayout(const TypeTreeNode& storedTree, const uint8_t* stored, size_t storedSize, size_t storedStart,
                            const TypeTreeNode& currentTree, const std::vector<uint8_t>& currentBytes,
                            std::vector<uint8_t>& converted, std::string& error);

// Where the field of the stored root named name lies in the stored bytes (found by the sizes of
// the fields before it); false when the root has no such field or the bytes do not hold it.
bool FindStoredField(const TypeTreeNode& storedTree, const uint8_t* stored, size_t storedSize, size_t storedStart,
                     std::string_view name, const TypeTreeNode*& field, size_t& offset);

// The two above for a stored tree that IsUsableStoredTypeTree has accepted already, as every tree a
// serialized file keeps has: its check is not repeated for each object read through it.
bool ConvertUsableToCurrentLayout(const TypeTreeNode& storedTree, const uint8_t* stored, size_t storedSize, size_t storedStart,
                                  const TypeTreeNode& currentTree, const std::vector<uint8_t>& currentBytes,
                                  std::vector<uint8_t>& converted, std::string& error);
bool FindUsableStoredField(const TypeTreeNode& storedTree, const uint8_t* stored, size_t storedSize, size_t storedStart,
                           std::string_view name, const TypeTreeNode*& field, size_t& offset);
