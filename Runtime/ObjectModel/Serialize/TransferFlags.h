#pragma once
// The option word every transfer carries to every class routine, and the per-field meta flags that
// class routines hand to the transfers.

#include <cstdint>

// Transfer options (a 32-bit word; class routines may test it).
enum TransferOptions : uint32_t
{
    kTransferNoOptions = 0,
    // Object references are converted between instance IDs and (m_FileID, m_PathID) of a file.
    kTransferFileReferences = 0x1,
    // Type-tree builder: fields marked kMetaDebugOnly take no index.
    kTransferSkipDebugIndex = 0x20,
    kTransferFromSerializedFile = 0x100,
    // The data is in the other byte order; only carried, never converted.
    kTransferSwapEndianness = 0x200,
    kTransferCollectingGarbage = 0x2000,
    kTransferObjectCopy = 0x4000,
    // With kTransferObjectCopy: a clone whose script fields were copied apart; its transfers leave them out.
    kTransferScriptFieldsApart = 0x8000,
    kTransferObjectNotRegistered = 0x800000,
    // Objects read get every hide flag, and the engine-version check of a file is skipped.
    kTransferHideLoadedObjects = 0x1000000,
    kTransferCollectingGarbageDeep = 0x2000000,
};

// Meta flags of one field (32-bit).
enum TransferMetaFlags : uint32_t
{
    kMetaNone = 0,
    kMetaHidden = 0x1,
    // A value the build pipeline sets; nothing at run time edits it.
    kMetaNotEditable = 0x10,
    // References marked so are followed when the objects an object depends on are collected.
    kMetaStrongReference = 0x40,
    // The links of the game-object hierarchy; without kMetaStrongReference, a transform's link up
    // to its parent.
    kMetaHierarchyLink = 0x10000,
    kMetaDebugOnly = 0x1000,
    // The binary transfers align to 4 after this field.
    kMetaAlignAfter = 0x4000,
    // Some descendant of this node is aligned.
    kMetaAnyChildAligned = 0x8000,
    // Text writers put the value on one line.
    kMetaInlineStyle = 0x200000,
    kMetaBitField = 0x400000,
};

// Alignment of every aligned field, in bytes of the absolute stream position.
constexpr uint32_t kTransferAlignment = 4;
