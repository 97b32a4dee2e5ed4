/*
 * Feeds libjpeg from a memory block: SetJpegMemorySource points the decoder at all of the data, so
 * the fill callback runs only once that is used up and from then on supplies two-byte end markers.
 * The record comes from the decompressor's permanent pool and goes when the decompressor is
 * destroyed.
 */
#include "Runtime/MeshTexture/Image/JpegMemorySource.h"

#include <jerror.h>

namespace
{
// manager stays first so that src can be cast to the record; endMarker is kept here because
// libjpeg reads it after the fill callback has returned.
struct JpegMemorySourceRecord
{
    jpeg_source_mgr manager;
    JOCTET endMarker[2];
};

void JpegMemInitSource(j_decompress_ptr)
{
}

// All data is consumed: warn and hand over an end-of-image marker.
boolean JpegMemFillInputBuffer(j_decompress_ptr decompressor)
{
    auto* record = reinterpret_cast<JpegMemorySourceRecord*>(decompressor->src);
    WARNMS(decompressor, JWRN_JPEG_EOF);
    record->endMarker[0] = 0xFF;
    record->endMarker[1] = JPEG_EOI;
    record->manager.next_input_byte = record->endMarker;
    record->manager.bytes_in_buffer = 2;
    return TRUE;
}

void JpegMemSkipInputData(j_decompress_ptr decompressor, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = decompressor->src;
    // Skipping 6 bytes with 2 left: 4 remain and a fill gives 2, then 2 remain and a fill gives 2,
    // which the lines after the loop use up.
    while (static_cast<size_t>(count) > source->bytes_in_buffer)
    {
        count -= static_cast<long>(source->bytes_in_buffer);
        JpegMemFillInputBuffer(decompressor);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

void JpegMemTermSource(j_decompress_ptr)
{
}
}

void SetJpegMemorySource(j_decompress_ptr decompressor, const unsigned char* data, size_t length)
{
    // Only a record of ours is reused; another kind of source is replaced.
    if (decompressor->src == nullptr || decompressor->src->init_source != JpegMemInitSource)
        decompressor->src = static_cast<jpeg_source_mgr*>((*decompressor->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(decompressor), JPOOL_PERMANENT, sizeof(JpegMemorySourceRecord)));
    jpeg_source_mgr* source = decompressor->src;
    // Everything is set again on reuse, as the record still points into the previous data.
    source->init_source = JpegMemInitSource;
    source->fill_input_buffer = JpegMemFillInputBuffer;
    source->skip_input_data = JpegMemSkipInputData;
    source->resync_to_restart = jpeg_resync_to_restart;
    source->term_source = JpegMemTermSource;
    source->next_input_byte = data;
    source->bytes_in_buffer = length;
}
