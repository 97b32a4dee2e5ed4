/* The reference LZMA decoding of LzmaReferenceDecoder.h: the packaged decoder under other names. */
#define LzmaDec_InitDicAndState LzmaReference_InitDicAndState
#define LzmaDec_Init LzmaReference_Init
#define LzmaDec_DecodeToDic LzmaReference_DecodeToDic
#define LzmaDec_DecodeToBuf LzmaReference_DecodeToBuf
#define LzmaDec_FreeProbs LzmaReference_FreeProbs
#define LzmaDec_Free LzmaReference_Free
#define LzmaProps_Decode LzmaReference_PropsDecode
#define LzmaDec_AllocateProbs LzmaReference_AllocateProbs
#define LzmaDec_Allocate LzmaReference_Allocate
#define LzmaDecode LzmaReference_Decode
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <lzma/LzmaDec.c>

#include <stdbool.h>
#include <stdint.h>
#include <stdlib.h>

bool LzmaReferenceDecode(const uint8_t* properties, const uint8_t* coded, size_t codedSize, uint8_t* out,
                         size_t outSize, size_t* produced);

/* Room for the probabilities of up to four literal context bits, as the fuzz targets fold them
   (kLargestLiteralContextBits): a table allocated afresh whenever its size changes took pages from
   the system for most inputs. */
static CLzmaProb s_Probabilities[LZMA_BASE_SIZE + (LZMA_LIT_SIZE << 4)];

static void* AllocateProbabilities(void* allocator, size_t size)
{
    (void)allocator;
    return size <= sizeof s_Probabilities ? s_Probabilities : malloc(size);
}

static void FreeProbabilities(void* allocator, void* address)
{
    (void)allocator;
    if (address != s_Probabilities)
        free(address);
}

bool LzmaReferenceDecode(const uint8_t* properties, const uint8_t* coded, size_t codedSize, uint8_t* out,
                         size_t outSize, size_t* produced)
{
    /* Kept between calls: the table is allocated again only when its size changes. */
    static CLzmaDec decoder;
    static bool constructed = false;
    static ISzAlloc allocator = {&AllocateProbabilities, &FreeProbabilities};
    *produced = 0;
    if (!constructed)
    {
        LzmaDec_Construct(&decoder);
        constructed = true;
    }
    if (LzmaDec_AllocateProbs(&decoder, properties, LZMA_PROPS_SIZE, &allocator) != SZ_OK)
        return false;
    /* The engine's decoder never asks for an output of nothing, which would still read the coder's first bytes. */
    if (outSize == 0)
        return true;
    decoder.dic = out;
    decoder.dicBufSize = outSize;
    LzmaDec_Init(&decoder);
    SizeT read = codedSize;
    ELzmaStatus status;
    const SRes result = LzmaDec_DecodeToDic(&decoder, outSize, coded, &read, LZMA_FINISH_ANY, &status);
    *produced = decoder.dicPos;
    decoder.dic = NULL;
    return result == SZ_OK;
}
