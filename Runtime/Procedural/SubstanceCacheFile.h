#pragma once
// One generated output on disk, "%u.cache" (the texture's base output identifier in decimal) in its
// material's cache folder, little-endian: the 12-byte output record as it lies in a 32-bit player
// (4 bytes where the pixel pointer was, meaningless; u16 width; u16 height; 2 bytes carried; u8 mip
// count, 0 the full chain; 1 byte carried), the u32 byte size of the pixels, then the pixels of
// every level. A read checks the size against the file and the record against the size, so a
// damaged or hostile file is a failed read, never a large allocation or an upload past the data.

#include "Platform/ProceduralKit/ProceduralKit.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

class ProceduralMaterial;
class ProceduralTexture;

// "3000000000.cache" for the base identifier 3000000000.
std::string SubstanceCacheFileName(uint32_t baseOutputID);

// Bytes of the pixels of an output of the record's size and mip count (0: the full chain) in the
// layout generated pixels are uploaded in (32 bits a pixel).
size_t SubstanceOutputDataSize(const ProceduralKit::SubstanceTextureData& record);

// Reads the texture's file from the folder into `data` (pixels from SubstanceSystem::OnMalloc, the
// caller's to free with OnFree); false, with `data` untouched, for a missing, short, damaged or
// inconsistent file (the caller deletes it).
bool ReadSubstanceCacheFile(const std::string& folder, const ProceduralTexture& texture,
                            ProceduralKit::SubstanceTextureData& data);
// Writes the output to the texture's file (excluded from device backup). True when every byte was
// written, or when the file exists and the texture already shows baked or generated pixels.
bool WriteSubstanceCacheFile(const std::string& folder, const ProceduralTexture& texture,
                             const ProceduralKit::SubstanceTextureData& data);
// The record and byte size before the pixels.
constexpr size_t kSubstanceCacheHeaderBytes = 16;
// The checks of a read: the header's size is the rest of the file and what its record describes.
// Fills `record` (without pixels) when they hold.
bool ParseSubstanceCacheHeader(const uint8_t* header, uint64_t fileLength, ProceduralKit::SubstanceTextureData& record);

// The material's folder in the current asset-bundle cache, named by the 16 bytes of its hash in
// decimal without separators, made when missing; empty when it cannot be made.
std::string GetSubstanceCacheFolder(const ProceduralMaterial& material);
// Behaviours 4 and 5 with no input changed since load: every texture's file read into `outputs`
// (the base identifiers read into `cached`); a file that fails is deleted and dropped from the
// folder's "__info" list. True only when every texture came from the cache.
bool ReadProceduralCache(ProceduralMaterial& material, std::set<uint32_t>& cached,
                         std::map<ProceduralTexture*, ProceduralKit::SubstanceTextureData>& outputs);
// Behaviours 4 and 5, once (0x8000), with no input changed since load: each generated output not
// read from the cache is written and listed in "__info"; an empty list removes the folder.
void WriteProceduralCache(ProceduralMaterial& material,
                          const std::map<ProceduralTexture*, ProceduralKit::SubstanceTextureData>& outputs,
                          const std::set<uint32_t>& cached);
