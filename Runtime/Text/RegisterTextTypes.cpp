#include "Runtime/Text/RegisterTextTypes.h"

#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"

void RegisterTextTypes()
{
    AddClassCallbacks_TextMesh();
    AddClassCallbacks_Font();
    InstallDynamicFontServices();
}
