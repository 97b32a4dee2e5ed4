#include "Platform/System/MD5.h"

#include <nettle/md5.h>

void ComputeMD5Digest(const void* data, size_t length, uint8_t digest[16])
{
    md5_ctx context;
    md5_init(&context);
    if (length > 0)
        md5_update(&context, length, static_cast<const uint8_t*>(data));
    md5_digest(&context, MD5_DIGEST_SIZE, digest);
}
