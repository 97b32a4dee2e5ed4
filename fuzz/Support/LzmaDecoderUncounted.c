/* The download target's LZMA decoder: the engine's own, linked in place of the library's copy and
   built without coverage or checks (see fuzz/AssetFiles/CMakeLists.txt). */
#include "Runtime/AssetFiles/WebStream/LzmaDecoderSources.c"
