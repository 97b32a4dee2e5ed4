#include "Runtime/Text/RegisterTextTypes.h"

#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUIElement.h"
#include "Runtime/Text/GUILayer.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"

void RegisterTextTypes()
{
    AddClassCallbacks_TextMesh();
    AddClassCallbacks_Font();
    AddClassCallbacks_GUILayer();
    AddClassCallbacks_GUITexture();
    AddClassCallbacks_GUIText();
    AddClassCallbacks_GUIElement();
    InstallDynamicFontServices();
    // A rebuilt font texture moves every glyph: no cached text mesh stays valid, and every
    // TextMesh lays its text out again.
    DynamicFontTextureHooks hooks = GetDynamicFontTextureHooks();
    hooks.rebuildTextMeshes = [] {
        TextMeshGenerator::Flush();
        TextMesh::RebuildAll();
    };
    SetDynamicFontTextureHooks(hooks);
}
