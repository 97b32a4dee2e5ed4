#pragma once
// The one texture a texture target works on, made once per process after the runtime's start-up.

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"

inline Texture2D& TheFuzzTexture()
{
    static Texture2D* texture = []
    {
        RunRuntimeInitEntries();
        return CreateObjectFromCode<Texture2D>();
    }();
    return *texture;
}
